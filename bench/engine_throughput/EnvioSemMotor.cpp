#include "EnvioSemMotor.h"

#include "data/Query.h"
#include "routines/Produtos.h"

#include <QSqlQuery>
#include <QString>

#include <curl/curl.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int KNumTentativas = 3;

size_t Acumula(char* Dados, size_t Tamanho, size_t Quantidade, void* Destino) {
    static_cast<std::string*>(Destino)->append(Dados, Tamanho * Quantidade);
    return Tamanho * Quantidade;
}

// One thread's HTTP side: a handle set up once and reused, so that its connection
// stays open from one record to the next.
class TClienteHttp {
public:
    explicit TClienteHttp(const TOpcoesEnvioSemMotor& Opcoes) : FCurl(curl_easy_init()) {
        FCabecalhos = curl_slist_append(FCabecalhos, "Accept: application/json");
        FCabecalhos = curl_slist_append(FCabecalhos, "Content-Type: application/json");
        FCabecalhos = curl_slist_append(FCabecalhos, "Expect:");
        curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FCabecalhos);
        curl_easy_setopt(FCurl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(FCurl, CURLOPT_USERNAME, Opcoes.Usuario.c_str());
        curl_easy_setopt(FCurl, CURLOPT_PASSWORD, Opcoes.Senha.c_str());
        curl_easy_setopt(FCurl, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
        curl_easy_setopt(FCurl, CURLOPT_TIMEOUT_MS, 120000L);
        curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, &Acumula);
        curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &FResposta);
    }
    ~TClienteHttp() {
        curl_easy_cleanup(FCurl);
        curl_slist_free_all(FCabecalhos);
    }
    TClienteHttp(const TClienteHttp&) = delete;
    TClienteHttp& operator=(const TClienteHttp&) = delete;

    // HTTP status of the answer, 0 when none came.
    long Post(const std::string& Url, const QByteArray& Corpo) {
        FResposta.clear();
        curl_easy_setopt(FCurl, CURLOPT_URL, Url.c_str());
        curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, Corpo.constData());
        curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Corpo.size()));
        if (curl_easy_perform(FCurl) != CURLE_OK)
            return 0;
        long Status = 0;
        curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &Status);
        return Status;
    }

private:
    CURL* FCurl;
    curl_slist* FCabecalhos = nullptr;
    std::string FResposta;
};

// One thread's database side: its own connection and the two status statements,
// prepared once on that connection.
class TStatusProdutos {
public:
    explicit TStatusProdutos(TConexao& Cnx) : FIns(Cnx.Banco()), FUpd(Cnx.Banco()) {
        FIns.prepare(TProdutos::SqlIns(Cnx.TipoBD()));
        FUpd.prepare(TProdutos::SqlUpd(Cnx.TipoBD()));
    }

    bool Grava(const TQuery& Qry, int Idx) {
        QSqlQuery& Q = Qry.Texto(Idx, QStringLiteral("TIPO_OPERACAO")) == u"I" ? FIns : FUpd;
        Q.bindValue(QStringLiteral(":COD_EMPRESA"),
                    Qry.Inteiro(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")));
        Q.bindValue(QStringLiteral(":COD_PRODUTO"), Qry.Texto(Idx, QStringLiteral("COD_PRODUTO")));
        const bool Ok = Q.exec();
        Q.finish();
        return Ok;
    }

private:
    QSqlQuery FIns;
    QSqlQuery FUpd;
};

void Trabalho(const TQuery& Qry, const TOpcoesEnvioSemMotor& Opcoes, int NumThread, int Inicio,
              int Fim, TResultadoEnvioSemMotor& R) {
    TConexao Cnx(QStringLiteral("EnvioSemMotor%1").arg(NumThread), Opcoes.Banco);
    Cnx.Abrir();
    {
        TStatusProdutos Status(Cnx);
        TClienteHttp Http(Opcoes);
        for (int Idx = Inicio; Idx <= Fim; ++Idx) {
            const std::string Url =
                Opcoes.BaseProdutos + "minoristas/" +
                Qry.Texto(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")).toStdString() +
                "/articulos";
            const QByteArray Corpo = TProdutos::GetJSON(Qry, Idx, NumThread).toUtf8();
            long Codigo = 0;
            for (int Tentativa = 0; Tentativa < KNumTentativas && Codigo != 200; ++Tentativa)
                Codigo = Http.Post(Url, Corpo);
            if (Codigo != 200) {
                ++R.Erro;
                continue;
            }
            ++R.Sucesso;
            if (Status.Grava(Qry, Idx))
                ++R.StatusGravados;
        }
    }
}

} // namespace

TResultadoEnvioSemMotor TEnvioSemMotor::Executa(const TQuery& Qry,
                                                const TOpcoesEnvioSemMotor& Opcoes) {
    const int T = qMax(1, qMin(Opcoes.NumThreads, Opcoes.NumRegistros));
    const int B = Opcoes.NumRegistros / T;
    const int Resto = Opcoes.NumRegistros % T;
    std::vector<TResultadoEnvioSemMotor> Parciais(static_cast<size_t>(T));
    std::vector<std::thread> Threads;
    if (Opcoes.NumRegistros > 0)
        for (int K = 0; K < T; ++K)
            Threads.emplace_back(Trabalho, std::cref(Qry), std::cref(Opcoes), K, B * K,
                                 B * (K + 1) - 1 + (K == T - 1 ? Resto : 0),
                                 std::ref(Parciais[static_cast<size_t>(K)]));
    for (auto& Th : Threads)
        Th.join();
    TResultadoEnvioSemMotor Total;
    for (const auto& P : Parciais) {
        Total.Sucesso += P.Sucesso;
        Total.Erro += P.Erro;
        Total.StatusGravados += P.StatusGravados;
    }
    return Total;
}

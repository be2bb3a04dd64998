/*
 * Runs an installation check and prints one report, and it is the body of TVerificacao::Executar.
 * Verifica first reads sconf.xml and applies the local network settings. Then it connects to the
 * ERP database and compares the program's expected version, catching the version dialogs instead
 * of showing them. Next it lists the participating stores and each company's head store. For every
 * store it checks the service address, makes one GET of the promotions list and counts the pending
 * sales days. Last, it shows the end entry of the latest run. TRelatorio prints each result as it
 * happens and gathers the failures; the exit code is 0 with no failure, 1 with any failure or an
 * unexpected exception, and 2 without sconf.xml.
 */
#include "Verificacao.h"

#include "app/Inicializacao.h"
#include "app/SaidaTexto.h"
#include "data/DMDados.h"
#include "data/DadosServidor.h"
#include "data/Dialeto.h"
#include "data/ListaLojas.h"
#include "data/Query.h"
#include "engine/ExecProcesso.h"
#include "engine/ServidorLoja.h"
#include "rest/BaseServico.h"
#include "rest/RestRequest.h"
#include "rest/RestResponse.h"
#include "routines/Promocoes.h"
#include "util/CicloVida.h"
#include "util/ConfigLocal.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"

#include <QDir>
#include <QUrl>

#include <map>

using SaidaTexto::Escreve;

namespace {

// An aggregate without GROUP BY yields one row even when nothing is pending: NUM_DIAS is then 0
// and DTA_ENVIO is null.
const QString KSqlDiasPendentes =
    QStringLiteral("SELECT\n COUNT(*) NUM_DIAS,\n MIN(DTA_ENVIO) DTA_ENVIO\nFROM\n"
                   " TAB_QUORVANTA_ENVIO\nWHERE\n FLG_CONCLUIDO = 'N'\nAND\n"
                   " COD_LOJA = :COD_LOJA");

// The end entry (code 99) every run writes last.
const QString KSqlUltimoEnvio = QStringLiteral(
    "SELECT\n DTA_FIM,\n DES_ROTINA,\n DES_LOG\nFROM\n TAB_QUORVANTA_LOG\nWHERE\n"
    " COD_LOG = (SELECT MAX(COD_LOG) FROM TAB_QUORVANTA_LOG WHERE TIPO_ROTINA = 99)");

// The dialogs' line breaks as one line.
QString UmaLinha(QString Texto) {
    // Turns every kind of break into "\n" and drops empty pieces. For example, "Versão\r\n
    // diferente\r\rbanco" becomes "Versão diferente banco".
    Texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Texto.replace(u'\r', u'\n');
    QStringList Partes = Texto.split(u'\n', Qt::SkipEmptyParts);
    for (QString& P : Partes)
        P = P.trimmed();
    return Partes.join(QStringLiteral(" "));
}

// One block per check: a title with "OK" or the reason, details below it; the failures
// are gathered for the closing list.
class TRelatorio {
public:
    // Successes are only printed, never recorded; only Falha affects the result of Conclui.
    void Ok(const QString& Titulo, const QString& Detalhe = {}) {
        Escreve(QStringLiteral("[%1] OK").arg(Titulo) +
                (Detalhe.isEmpty() ? QString() : QStringLiteral(": ") + Detalhe));
    }
    void Falha(const QString& Titulo, const QString& Motivo) {
        Escreve(QStringLiteral("[%1] FALHA: %2").arg(Titulo, Motivo));
        // Kept as "title: reason" for the closing list.
        FFalhas << QStringLiteral("%1: %2").arg(Titulo, Motivo);
    }
    static void Detalhe(const QString& Linha) { Escreve(QStringLiteral("    ") + Linha); }
    // Neither OK nor failure: it prints only and does not change the exit code.
    static void NaoVerificado(const QString& Titulo, const QString& Motivo) {
        Escreve(QStringLiteral("[%1] não verificado: %2").arg(Titulo, Motivo));
    }

    // The closing lines and the exit code.
    int Conclui() const {
        // A blank line sets the summary apart from the blocks.
        Escreve(QString());
        if (FFalhas.isEmpty()) {
            Escreve(QStringLiteral("Resultado: todas as verificações OK."));
            return 0;
        }
        Escreve(QStringLiteral("Resultado: %1 verificação(ões) com falha:").arg(FFalhas.size()));
        for (const QString& F : FFalhas)
            Escreve(QStringLiteral("  - ") + F);
        // Any failure gives 1. For example, two failed checks print a count of 2, the two lines,
        // and return 1.
        return 1;
    }

private:
    QStringList FFalhas;
};

// What the version check says, kept instead of shown; a question is answered yes so
// that the check goes on to the release number, and counts as a failure all the same:
// a run without a window would refuse it.
class TDialogosGuardados : public IDialogos {
public:
    // Replaces the dialogs for as long as this object lives; the destructor puts the previous ones
    // back, so the capture ends with VerificaVersao's scope.
    TDialogosGuardados() { TDialogos::Definir(this); }
    ~TDialogosGuardados() override { TDialogos::Restaura(); }
    void Mensagem(TTipoDialogo, const QString& Texto) override { Textos << UmaLinha(Texto); }
    bool Pergunta(const QString& Texto) override {
        Textos << UmaLinha(Texto);
        // Answering yes lets the version check go on. The question's text is still kept, so it is
        // reported as a failure below.
        return true;
    }
    QStringList Textos;
};

QString NomeTipoBD(int TipoBD) {
    // Any type other than KTipoBDOracle is shown as Firebird.
    return TipoBD == KTipoBDOracle ? QStringLiteral("Oracle (3)") : QStringLiteral("Firebird (0)");
}

bool VerificaSCONF(TRelatorio& R) {
    const QString Titulo = QStringLiteral("sconf.xml");
    QString Arquivo;
    try {
        // The name is stored before the file is read, so a read failure names the file. If finding
        // the name throws, the message has no file prefix.
        Arquivo = TDMDados::GetSCONFFileName();
        const TConfigBD C = TDMDados::LeConfiguracao(Arquivo);
        R.Ok(Titulo, QStringLiteral("encontrado e lido"));
        TRelatorio::Detalhe(QStringLiteral("arquivo: ") + QDir::toNativeSeparators(Arquivo));
        TRelatorio::Detalhe(QStringLiteral("tipo de banco: ") + NomeTipoBD(C.TipoBD));
        TRelatorio::Detalhe(QStringLiteral("servidor: ") + C.ServidorBD);
        TRelatorio::Detalhe(QStringLiteral("banco de dados: ") + C.NomeBD);
        TRelatorio::Detalhe(QStringLiteral("usuário: ") + C.UsuarioBD);
        return true;
    } catch (const std::exception& E) {
        R.Falha(Titulo,
                (Arquivo.isEmpty() ? QString()
                                   : QDir::toNativeSeparators(Arquivo) + QStringLiteral(": ")) +
                    UmaLinha(MensagemDe(E)));
        return false;
    }
}

void VerificaVersao(TRelatorio& R) {
    const QString Titulo = QStringLiteral("Versão do ERP");
    // With no expected version in the ERP the check is OK and the version routine is never called.
    if (TDMDados::NumVerExeR().isEmpty()) {
        R.Ok(Titulo, QStringLiteral("o ERP não registra a versão esperada do programa; nada a "
                                    "comparar"));
        return;
    }
    TDialogosGuardados Dialogos;
    QString Erro;
    try {
        // Any text a dialog received, or any exception, ends up as the failure reason.
        TDMDados::VerificaVersaoKELMARO_R();
    } catch (const EEncerramentoPedido&) {
        // The reason is what the dialogs were told.
    } catch (const std::exception& E) {
        Erro = UmaLinha(MensagemDe(E));
    }
    if (!Erro.isEmpty())
        Dialogos.Textos << Erro;
    const QString Versoes = QStringLiteral("executável esperado %1, banco %2")
                                .arg(TDMDados::NumVerExeR(), TDMDados::NumVerBdR());
    // Any captured text at all, message or question, makes this a failure, followed by both
    // version numbers.
    if (Dialogos.Textos.isEmpty())
        R.Ok(Titulo, Versoes);
    else
        R.Falha(Titulo, Dialogos.Textos.join(QStringLiteral(" / ")) + QStringLiteral(" (") +
                            Versoes + u')');
}

struct TLojaServico {
    QString Empresa;
    QString LojaQuorvanta;
};

// The service codes of each participating store, from the stores' query.
std::map<int, TLojaServico> CodigosServico() {
    // Keyed by the ERP store code. A repeated COD_LOJA keeps the values of its last row.
    std::map<int, TLojaServico> M;
    TQuery& Q = TDMDados::FQryLojas();
    // The shared query is opened only if it is not already active; an open result is reused as it
    // is.
    if (!Q.Ativa())
        Q.Open();
    for (int I = 0; I < Q.RecordCount(); ++I)
        M[int(Q.Inteiro(I, QStringLiteral("COD_LOJA")))] = {
            Q.Texto(I, QStringLiteral("COD_EMPRESA_QUORVANTA")).trimmed(),
            Q.Texto(I, QStringLiteral("COD_LOJA_QUORVANTA")).trimmed()};
    return M;
}

QString Lista(const QList<int>& Itens) {
    QStringList T;
    for (const int I : Itens)
        T << QString::number(I);
    return T.join(QStringLiteral(", "));
}

bool VerificaLojas(TRelatorio& R, const std::map<int, TLojaServico>& Codigos) {
    const QString Titulo = QStringLiteral("Lojas participantes");
    try {
        // If the participating stores cannot be set, the caller skips every per-store check.
        TListaLojas::Definir();
    } catch (const std::exception& E) {
        R.Falha(Titulo, UmaLinha(MensagemDe(E)));
        return false;
    }
    R.Ok(Titulo, QStringLiteral("lojas ") + Lista(TListaLojas::Lojas()));
    // The catalogue goes to each company's head store: the store with the lowest code at
    // the service, which must be active.
    TQuery& Q = TDMDados::FQryLojasEmpresa();
    // The store filter is added while the query is closed and takes effect when it reopens.
    Q.Close();
    TExecProcesso::AddLojas(Q, QStringLiteral("COD_LOJA"), TListaLojas::Lojas());
    Q.Open();
    std::map<QString, int> Matrizes;
    // Each row overwrites its company's entry, so the store kept is the last row the query returns
    // for that company. Stores without service codes are skipped.
    for (int I = 0; I < Q.RecordCount(); ++I) {
        const int Loja = int(Q.Inteiro(I, QStringLiteral("COD_LOJA")));
        if (const auto C = Codigos.find(Loja); C != Codigos.end())
            Matrizes[C->second.Empresa] = Loja;
    }
    Q.Close();
    for (const int Empresa : TListaLojas::Empresas()) {
        // Matrizes is keyed by the service's company text, so a company is found only when that
        // text equals the decimal number written here.
        const QString Codigo = QString::number(Empresa);
        // Get can answer null, and the service store list is then left empty.
        const QStringList* Lojas = TListaLojas::Get(Empresa);
        const QString Tit = QStringLiteral("Empresa %1 no Quorvanta").arg(Codigo);
        const QString Servico = QStringLiteral("lojas no Quorvanta ") +
                                (Lojas ? Lojas->join(QStringLiteral(", ")) : QString());
        const auto M = Matrizes.find(Codigo);
        if (M == Matrizes.end())
            R.Falha(Tit, Servico + QStringLiteral("; sem loja matriz ativa (a loja de menor "
                                                  "código no Quorvanta está desativada): "
                                                  "produtos e códigos de barras da empresa não "
                                                  "seriam enviados"));
        else
            R.Ok(Tit, Servico + QStringLiteral("; loja matriz: %1").arg(M->second));
    }
    // Returns true even when a company has no head store, so the per-store checks still run.
    return true;
}

// The store's address as the routines use it; empty, with the reason, when unusable.
QString EnderecoValido(const QString& Url, QString& Motivo) {
    // An empty normalised address means the store has no service URL.
    const QString Endereco = TBaseServico::EnderecoNormalizado(Url);
    if (Endereco.isEmpty()) {
        Motivo = QStringLiteral("a loja não tem o endereço do serviço Quorvanta (URL do "
                                "Quorvanta nos parâmetros da loja)");
        return {};
    }
    const QUrl U(Endereco, QUrl::StrictMode);
    const QString Esquema = U.scheme().toLower();
    if (!U.isValid() || (Esquema != u"http" && Esquema != u"https") || U.host().isEmpty()) {
        Motivo = QStringLiteral("endereço inválido: \"%1\"; use http://servidor[:porta]/ ou "
                                "https://servidor[:porta]/")
                     .arg(TRestRequest::SemCredenciais(Endereco));
        return {};
    }
    return Endereco;
}

void VerificaServico(TRelatorio& R, int CodLoja, const TLojaServico& Codigos) {
    const QString Loja = QStringLiteral("Loja %1").arg(CodLoja);
    // The store is selected first, and Url() and Usuario() are read only after it.
    TServidorLoja::Definir(CodLoja);
    QString Motivo;
    const QString Endereco = EnderecoValido(TDadosServidor::Url(), Motivo);
    const QString TitEndereco = Loja + QStringLiteral(", endereço do serviço");
    const QString TitConexao = Loja + QStringLiteral(", conexão");
    const QString TitCredenciais = Loja + QStringLiteral(", credenciais");
    if (Endereco.isEmpty()) {
        R.Falha(TitEndereco, Motivo);
        TRelatorio::NaoVerificado(TitConexao, QStringLiteral("sem endereço"));
        return;
    }
    R.Ok(TitEndereco, TRestRequest::SemCredenciais(Endereco));

    // The promotions routine's own list request, through the program's client.
    TBaseServico::SetClientBasePromocoes(Endereco);
    TRestRequest Req;
    TPromocoes::DefineLista(Req, Codigos.Empresa, Codigos.LojaQuorvanta,
                            QStringLiteral("aceptada"));
    // Taken before Execute so every message names the URL that was requested.
    const QString Url = Req.GetFullRequestURL();
    try {
        // Only a thrown exception counts as no connection; a reply with any HTTP status goes on to
        // the status check.
        Req.Execute();
    } catch (const std::exception& E) {
        R.Falha(TitConexao, UmaLinha(MensagemDe(E)));
        TRelatorio::NaoVerificado(TitCredenciais, QStringLiteral("sem conexão"));
        return;
    }
    const bool Seguro = Endereco.startsWith(u"https://", Qt::CaseInsensitive);
    // The label follows from the scheme alone: an https request that completed is reported as
    // having a trusted certificate.
    R.Ok(TitConexao, Seguro ? QStringLiteral("https, certificado confiável")
                            : QStringLiteral("http, sem criptografia"));
    const int Status = Req.Resposta().StatusCode();
    const QString Usuario = TDadosServidor::Usuario();
    // Only 200 passes. A 401 or 403 blames the user and password; any other status, such as 404 or
    // 500, is reported with its number.
    if (Status == 200)
        R.Ok(TitCredenciais,
             QStringLiteral("usuário \"%1\" aceito (GET %2: HTTP 200)").arg(Usuario, Url));
    else if (Status == 401 || Status == 403)
        R.Falha(TitCredenciais, QStringLiteral("o serviço recusou o usuário \"%1\" e a senha "
                                               "da loja (HTTP %2 em GET %3)")
                                    .arg(Usuario)
                                    .arg(Status)
                                    .arg(Url));
    else
        R.Falha(TitCredenciais, QStringLiteral("o serviço respondeu HTTP %1 à lista de "
                                               "promoções aceitas (GET %2)")
                                    .arg(Status)
                                    .arg(Url));
}

void VerificaPendentes(TRelatorio& R, int CodLoja) {
    const QString Titulo = QStringLiteral("Loja %1, dias de venda pendentes").arg(CodLoja);
    try {
        TQuery Q(TDMDados::CnxGestao(), KSqlDiasPendentes);
        Q.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
        Q.Open();
        // Both no row and a count of 0 mean nothing is pending.
        const qint64 Dias = Q.Vazia() ? 0 : Q.Inteiro(0, QStringLiteral("NUM_DIAS"));
        if (Dias == 0) {
            R.Ok(Titulo, QStringLiteral("nenhum"));
            return;
        }
        // This is the oldest unfinished day, because the query uses MIN.
        const QDate Mais = Q.Valor(0, QStringLiteral("DTA_ENVIO")).toDate();
        R.Ok(Titulo, QStringLiteral("%1, o mais antigo em %2")
                         .arg(Dias)
                         .arg(Mais.toString(QStringLiteral("dd/MM/yyyy"))));
    } catch (const std::exception& E) {
        R.Falha(Titulo, UmaLinha(MensagemDe(E)));
    }
}

void VerificaUltimoEnvio(TRelatorio& R) {
    const QString Titulo = QStringLiteral("Último envio");
    try {
        TQuery Q(TDMDados::CnxGestao(), KSqlUltimoEnvio);
        Q.Open();
        // No end entry yet is not a failure.
        if (Q.Vazia()) {
            R.Ok(Titulo, QStringLiteral("nenhum envio registrado no log do ERP"));
            return;
        }
        R.Ok(Titulo, QStringLiteral("terminou em %1 (%2; %3)")
                         .arg(Q.Valor(0, QStringLiteral("DTA_FIM"))
                                  .toDateTime()
                                  .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                              Q.Texto(0, QStringLiteral("DES_ROTINA")).trimmed(),
                              Q.Texto(0, QStringLiteral("DES_LOG")).trimmed()));
    } catch (const std::exception& E) {
        R.Falha(Titulo, UmaLinha(MensagemDe(E)));
    }
}

int Verifica() {
    TRelatorio R;
    Escreve(QStringLiteral("Verificação da instalação do KelQuorvanta (nada é enviado ao "
                           "Quorvanta nem gravado no ERP)"));
    Escreve(QString());
    // Without the database settings nothing else can be checked, so this returns 2 with no summary
    // list.
    if (!VerificaSCONF(R)) {
        Escreve(QString());
        Escreve(QStringLiteral("Resultado: não foi possível verificar sem o sconf.xml."));
        return 2;
    }
    // The network settings are applied before the first connection.
    TInicializacao::AplicaRede(TConfigLocal());
    try {
        TDMDados::Conectar();
        R.Ok(QStringLiteral("Conexão com o ERP"));
    } catch (const std::exception& E) {
        R.Falha(QStringLiteral("Conexão com o ERP"), UmaLinha(MensagemDe(E)));
        // Without the ERP connection no other check runs; the summary lists this failure and
        // returns 1.
        return R.Conclui();
    }
    VerificaVersao(R);
    // Read once and shared by the head-store and per-store checks.
    const std::map<int, TLojaServico> Codigos = CodigosServico();
    if (VerificaLojas(R, Codigos)) {
        for (const int Loja : TListaLojas::Lojas()) {
            const auto C = Codigos.find(Loja);
            // A store missing from the codes is still checked, with empty company and store codes.
            VerificaServico(R, Loja, C == Codigos.end() ? TLojaServico{} : C->second);
            VerificaPendentes(R, Loja);
        }
    }
    // This runs even when the store checks were skipped.
    VerificaUltimoEnvio(R);
    return R.Conclui();
}

} // namespace

int TVerificacao::Executar(const TOpcoesPrograma&, TInstanciaUnica&) {
    // Stays 1 if Verifica throws before assigning.
    int Codigo = 1;
    try {
        Codigo = Verifica();
    } catch (const std::exception& E) {
        SaidaTexto::Erro(UmaLinha(MensagemDe(E)));
        Codigo = 1;
    }
    // Lifecycle teardown runs on both paths, after all output is written.
    TCicloVida::Finalizar();
    return Codigo;
}

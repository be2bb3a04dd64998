/*
 * Holds the data module's state in one function-local static: the settings read from the
 * configuration file, the main ERP connection, the connections created at start and the store
 * queries. Conectar reads the file through LeConfiguracao, stores the settings under the mutex,
 * opens the main connection, creates eight numbered connections, prepares the queries, loads the
 * store list and runs the version check. Workers call GetTFDConnectionObj, which copies the stored
 * parameters under the same mutex. Limpa, registered with the lifecycle on each Conectar, frees
 * everything and clears the settings.
 */
#include "DMDados.h"

#include "ArquivoSCONF.h"
#include "CaminhoKelmaro.h"
#include "Dialeto.h"
#include "util/Caminhos.h"
#include "util/Excecao.h"
#include "util/Utilidades.h"
#include "util/CicloVida.h"

#include <mutex>
#include <vector>

namespace {

// Worker connections from this number up are opened at connection time, so that a
// refused login shows at start rather than in the middle of a run.
constexpr int KNumThreadsEnvio = 5;
// Indexes 0 to 7 are created at connection time (named FCnxGestao1 to FCnxGestao8); indexes 0 to 4
// stay closed and 5 to 7 are opened at once.
constexpr int KNumConexoesIniciais = 8;

// The error text of the failed step is appended after the line break.
const QString KErroConfiguracao =
    QStringLiteral("Incapaz de carregar as configurações do i-Kelmaro. Mensagem de erro: \n\r");
const QString KErroConexao =
    QStringLiteral("Incapaz de conectar ao banco de dados. Mensagem de erro: \n\r");

struct TEstado {
    std::mutex Mutex; // guards Config and Params for workers asking for connections
    // Set only after Params is filled; GetTFDConnectionObj refuses to build a connection while it
    // is false.
    bool Configurado = false;
    TConfigBD Config;
    TParamsConexao Params;
    std::unique_ptr<TConexao> CnxGestao;
    std::vector<std::unique_ptr<TConexao>> ConexoesIniciais;
    std::unique_ptr<TQuery> QryLojas;
    std::unique_ptr<TQuery> QryLojasEmpresa;
    std::unique_ptr<TQuery> QryConferenciaMR;
    std::unique_ptr<TQuery> QryLogVenda;
    // Both versions come from the last row SetListLojas reads.
    QString NumVerExeR;
    QString NumVerBdR;
    std::function<void()> VerificaVersao;
};

// Built on first call and kept until the program ends, so every function here shares the same
// state.
TEstado& Estado() {
    static TEstado E;
    return E;
}

// Surrounding spaces are ignored, so " 12 " gives 12; empty or non-numeric text raises EConversao
// quoting the text as given.
int InteiroDe(const QString& Texto) {
    bool Ok = false;
    const int Valor = Texto.trimmed().toInt(&Ok);
    if (!Ok)
        throw EConversao(QStringLiteral("'%1' não é um valor inteiro válido.").arg(Texto));
    return Valor;
}

// Queries are freed before the connection they run on; the settings are left alone.
void FechaTudo(TEstado& E) {
    E.QryLojas.reset();
    E.QryLojasEmpresa.reset();
    E.QryConferenciaMR.reset();
    E.QryLogVenda.reset();
    E.ConexoesIniciais.clear();
    E.CnxGestao.reset();
}

// A Firebird database string as the ERP's: the server is part of it only when it is
// written as "localhost".
QString BancoFirebird(const QString& Servidor, const QString& Banco) {
    // The comparison ignores case; "localhost" with C:/db/erp.fdb gives localhost:C:/db/erp.fdb,
    // while any other server gives just C:/db/erp.fdb.
    return Servidor.toLower() == QLatin1String("localhost") ? Servidor + QLatin1Char(':') + Banco
                                                            : Banco;
}

void LeConcentrador(const TArquivoSCONF& Arquivo, TConfigBD& Config) {
    const auto Campo = [&](const char* Nome) {
        const QString N = QString::fromLatin1(Nome);
        // A field absent from the file reads as empty instead of raising.
        return Arquivo.TemCampo(N) ? Arquivo.Campo(N) : QString();
    };
    Config.ServidorConcentrador = Campo("CAMPO_44");
    const QString Banco = Campo("CAMPO_45");
    // Left empty when CAMPO_45 is missing, which is how ParamsConcentrador detects that the
    // concentrator is not configured.
    Config.NomeBDConcentrador =
        Banco.isEmpty() ? QString() : BancoFirebird(Config.ServidorConcentrador, Banco);
    Config.UsuarioConcentrador = Campo("CAMPO_47");
    Config.SenhaConcentrador = Campo("CAMPO_48");
}

} // namespace

// Participating stores: active ones whose company code is neither null nor zero, one row per
// store.
const QString TDMDados::KSqlLojas = QStringLiteral(
    "SELECT\n TAB_PARAMETRO_LOJA.COD_LOJA,\n TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA,\n"
    " TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA,\n TAB_PARAMETRO_LOJA.DES_URL_QUORVANTA,\n"
    " TAB_PARAMETRO_LOJA.DES_USUARIO_QUORVANTA,\n TAB_PARAMETRO_LOJA.DES_SENHA_QUORVANTA,\n"
    " TAB_LOJA.NUM_VER_EXE_R,\n TAB_LOJA.NUM_VER_BD_R\nFROM\n TAB_LOJA\n"
    "INNER JOIN TAB_PARAMETRO_LOJA ON\n TAB_LOJA.COD_LOJA = TAB_PARAMETRO_LOJA.COD_LOJA\n"
    "WHERE\n TAB_LOJA.FLG_DESATIVADA = 'N'\nAND\n"
    " COALESCE(TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, 0) <> 0");

// For each company of the stores matched by the &COD_LOJA macro, takes the company's lowest
// COD_LOJA_QUORVANTA over all its stores and returns that store's COD_LOJA; if that store is
// deactivated, the company yields no row.
const QString TDMDados::KSqlLojasEmpresa = QStringLiteral(
    "SELECT\n TAB_PARAMETRO_LOJA.COD_LOJA\nFROM\n(\nSELECT\n"
    " TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA,\n"
    " MIN(TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA) COD_LOJA_QUORVANTA\nFROM\n(\nSELECT\n"
    " TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA\nFROM\n TAB_PARAMETRO_LOJA\nWHERE\n"
    " COALESCE(TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, 0) <> 0\nAND\n"
    " TAB_PARAMETRO_LOJA.COD_LOJA &COD_LOJA\nGROUP BY\n"
    " TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA\n) TAB_EMPRESA\nINNER JOIN TAB_PARAMETRO_LOJA ON\n"
    " TAB_EMPRESA.COD_EMPRESA_QUORVANTA = TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA\nGROUP BY\n"
    " TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA\n) TAB_EMPRESA\nINNER JOIN TAB_PARAMETRO_LOJA ON\n"
    " TAB_EMPRESA.COD_EMPRESA_QUORVANTA = TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA\nAND\n"
    " TAB_EMPRESA.COD_LOJA_QUORVANTA = TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA\n"
    "INNER JOIN TAB_LOJA ON\n TAB_PARAMETRO_LOJA.COD_LOJA = TAB_LOJA.COD_LOJA\nAND\n"
    " TAB_LOJA.FLG_DESATIVADA = 'N'");

TConfigBD TDMDados::LeConfiguracao(const QString& NomeArquivo) {
    const TArquivoSCONF Arquivo = TArquivoSCONF::Ler(NomeArquivo);
    TConfigBD Config;
    // The type must parse as an integer and be Oracle or Firebird; anything else raises before
    // other fields are read.
    Config.TipoBD = InteiroDe(Arquivo.Campo(QStringLiteral("CAMPO_03")));
    if (Config.TipoBD != KTipoBDOracle && Config.TipoBD != KTipoBDFirebird)
        throw TExcecao(QStringLiteral("Tipo BD não suportado!"));
    const QString Servidor = Arquivo.Campo(QStringLiteral("CAMPO_01"));
    const QString Banco = Arquivo.Campo(QStringLiteral("CAMPO_05"));
    if (Config.TipoBD == KTipoBDOracle) {
        Config.NomeBD = Banco;
        Config.DriverIDBD = QStringLiteral("Ora");
    } else {
        // Only a server written as "localhost" becomes part of the database string;
        // any other name leaves the database as the file states it.
        Config.NomeBD = BancoFirebird(Servidor, Banco);
        Config.DriverIDBD = QStringLiteral("fB");
    }
    Config.VendorLibBD = Arquivo.Campo(QStringLiteral("CAMPO_07"));
    Config.UsuarioBD = Arquivo.Campo(QStringLiteral("CAMPO_08"));
    Config.SenhaBD = Arquivo.Campo(QStringLiteral("CAMPO_09"));
    Config.ServidorBD = Servidor;
    LeConcentrador(Arquivo, Config);
    return Config;
}

void TDMDados::Conectar() {
    // Limpa is handed to the lifecycle so the state is freed at program end.
    TCicloVida::AoFinalizar(QStringLiteral("TDMDados"), &TDMDados::Limpa);
    TEstado& E = Estado();
    // Frees what an earlier Conectar left, so a second call replaces the connections instead of
    // adding to them.
    FechaTudo(E);

    TConfigBD Config;
    try {
        Config = LeConfiguracao(GetSCONFFileName());
    } catch (const std::exception& Erro) {
        // Any failure while reading the file is reported under the configuration message.
        throw TExcecao(KErroConfiguracao + MensagemDe(Erro));
    }

    try {
        {
            // The lock is held only inside this block, because GetTFDConnectionObj, called in the
            // loop below, locks the same non-recursive mutex.
            std::lock_guard L(E.Mutex);
            E.Config = Config;
            // The Qt driver brings its own client library; VendorLibBD is kept for
            // display only.
            E.Params = {Config.TipoBD, Config.NomeBD, Config.UsuarioBD, Config.SenhaBD,
                        Config.VendorLibBD};
            E.Configurado = true;
        }
        E.CnxGestao = std::make_unique<TConexao>(QStringLiteral("FCnxGestao"), E.Params);
        E.CnxGestao->Abrir();
        const bool Oracle = Config.TipoBD == KTipoBDOracle;
        // On Oracle the session's schema is switched to the configured user's.
        if (Oracle)
            E.CnxGestao->Executa(TDialeto::AlteraSchemaOracle(Config.UsuarioBD));

        for (int Idx = 0; Idx < KNumConexoesIniciais; ++Idx) {
            E.ConexoesIniciais.push_back(GetTFDConnectionObj(Idx));
            if (Idx >= KNumThreadsEnvio) {
                E.ConexoesIniciais.back()->Abrir();
                if (Oracle)
                    E.ConexoesIniciais.back()->Executa(
                        TDialeto::AlteraSchemaOracle(Config.UsuarioBD));
            }
        }

        E.QryLojas = std::make_unique<TQuery>(*E.CnxGestao, KSqlLojas);
        E.QryLojasEmpresa = std::make_unique<TQuery>(*E.CnxGestao, KSqlLojasEmpresa);
        // Until a caller sets another macro value, the query covers store 1 only.
        E.QryLojasEmpresa->SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = 1"));

        E.QryConferenciaMR = std::make_unique<TQuery>(*E.CnxGestao, KSqlConferenciaMR);
        E.QryLogVenda = std::make_unique<TQuery>(*E.CnxGestao, KSqlLogVenda);

        // Opens the store query, which also stores the version fields the check below compares.
        SetListLojas();
        // The check runs only when the last store row has an executable version and a check has
        // been installed.
        if (!E.NumVerExeR.isEmpty() && E.VerificaVersao)
            E.VerificaVersao();
    } catch (const EEncerramentoPedido&) {
        // The user has been told why; the program ends without a connection error.
        throw;
    } catch (const std::exception& Erro) {
        throw TExcecao(KErroConexao + MensagemDe(Erro));
    }
}

QString TDMDados::GetSCONFFileName() {
    // The file is located from the program's base directory and the PATH variable, using the
    // platform's separators.
    return SCONFFileNameDe(TCaminhos::Base(), GetVariavelAmbiente(QStringLiteral("PATH")),
                           TSeparadores::Plataforma());
}

QString TDMDados::GetKelmaroPath() {
    return KelmaroPathDe(GetVariavelAmbiente(QStringLiteral("PATH")), TSeparadores::Plataforma());
}

std::unique_ptr<TConexao> TDMDados::GetTFDConnectionObj(int Idx) {
    TEstado& E = Estado();
    // The lock gives a copy of Params consistent with Conectar and Limpa, which write it from the
    // main thread.
    std::lock_guard L(E.Mutex);
    if (!E.Configurado)
        throw TExcecao(QStringLiteral("A conexão com o banco de dados ainda não foi configurada."));
    // Idx 0 gives FCnxGestao1, matching the names Conectar uses for its initial connections.
    return std::make_unique<TConexao>(QStringLiteral("FCnxGestao") + QString::number(Idx + 1),
                                      E.Params);
}

// Closes but does not free; Conectado still returns true afterwards.
void TDMDados::FechaConexoes() {
    TEstado& E = Estado();
    if (E.CnxGestao)
        E.CnxGestao->Fechar();
    for (auto& Conexao : E.ConexoesIniciais)
        Conexao->Fechar();
}

void TDMDados::SetListLojas(QStringList* Items) {
    TEstado& E = Estado();
    TQuery& Qry = FQryLojas();
    // Closing first forces the rows to be read again from the database.
    Qry.Close();
    Qry.Open();
    if (Items)
        Items->clear();
    for (int Idx = 0; Idx < Qry.RecordCount(); ++Idx) {
        if (Items)
            *Items << QString::number(Qry.Inteiro(Idx, QStringLiteral("COD_LOJA")));
        // Overwritten on each row, so the last row's values remain; with no rows, the previous
        // values stay.
        E.NumVerExeR = Qry.Texto(Idx, QStringLiteral("NUM_VER_EXE_R"));
        E.NumVerBdR = Qry.Texto(Idx, QStringLiteral("NUM_VER_BD_R"));
    }
}

std::unique_ptr<TQuery> TDMDados::GetQryCount(const TQuery& Qry) {
    // Wraps the query as a derived table; SELECT * FROM X becomes SELECT COUNT(*) NUM_TOTAL FROM (
    // SELECT * FROM X ) T, with the same parameters and macros, so it counts the same filtered
    // rows.
    auto Contagem = std::make_unique<TQuery>(Qry.Conexao(),
                                             QStringLiteral("SELECT COUNT(*) NUM_TOTAL FROM ( \n") +
                                                 Qry.SQL() + QStringLiteral("\n) T "));
    Contagem->SetParams(Qry.Params());
    Contagem->SetMacros(Qry.Macros());
    return Contagem;
}

int TDMDados::GetFieldTotal(TQuery& Qry, const QString& FieldName) {
    // An already open query is not reopened, so its current rows are used.
    if (!Qry.Ativa())
        Qry.Open();
    if (Qry.Vazia())
        return 0;
    return int(Qry.Inteiro(0, FieldName));
}

QString TDMDados::GetMetodoEnvioString(TMetodosEnvio Tipo) {
    switch (Tipo) {
    case TMetodosEnvio::tmtManual:
        return QStringLiteral("manual");
    case TMetodosEnvio::tmtAutomatico:
        return QStringLiteral("automático");
    case TMetodosEnvio::tmtRequisitadoERP:
        return QStringLiteral("requisitado pelo ERP");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

bool TDMDados::Conectado() {
    // True as soon as the main connection object exists, even if it failed to open or has been
    // closed.
    return Estado().CnxGestao != nullptr;
}

TConexao& TDMDados::CnxGestao() {
    TEstado& E = Estado();
    if (!E.CnxGestao)
        throw TExcecao(QStringLiteral("Não há conexão com o banco de dados."));
    return *E.CnxGestao;
}

// These accessors raise before Conectar has created the queries and after Limpa.
TQuery& TDMDados::FQryLojas() {
    TEstado& E = Estado();
    if (!E.QryLojas)
        throw TExcecao(QStringLiteral("Não há conexão com o banco de dados."));
    return *E.QryLojas;
}

TQuery& TDMDados::FQryLojasEmpresa() {
    TEstado& E = Estado();
    if (!E.QryLojasEmpresa)
        throw TExcecao(QStringLiteral("Não há conexão com o banco de dados."));
    return *E.QryLojasEmpresa;
}

TQuery& TDMDados::FQryConferenciaMR() {
    TEstado& E = Estado();
    if (!E.QryConferenciaMR)
        throw TExcecao(QStringLiteral("Não há conexão com o banco de dados."));
    return *E.QryConferenciaMR;
}

TQuery& TDMDados::FQryLogVenda() {
    TEstado& E = Estado();
    if (!E.QryLogVenda)
        throw TExcecao(QStringLiteral("Não há conexão com o banco de dados."));
    return *E.QryLogVenda;
}

const TConfigBD& TDMDados::Config() {
    return Estado().Config;
}

TParamsConexao TDMDados::ParamsConcentrador() {
    const TConfigBD& C = Config();
    if (C.NomeBDConcentrador.isEmpty())
        throw TExcecao(QStringLiteral(
            "O banco de dados do CONCENTRADOR não está configurado no sconf.xml (CAMPO_44 "
            "servidor, CAMPO_45 banco, CAMPO_47 usuário, CAMPO_48 senha)."));
    TParamsConexao P;
    // The concentrator is always Firebird, and only the database, user and password are set.
    P.TipoBD = KTipoBDFirebird;
    P.Database = C.NomeBDConcentrador;
    P.Usuario = C.UsuarioConcentrador;
    P.Senha = C.SenhaConcentrador;
    return P;
}

QString TDMDados::NumVerExeR() {
    return Estado().NumVerExeR;
}

QString TDMDados::NumVerBdR() {
    return Estado().NumVerBdR;
}

void TDMDados::SetVerificaVersaoKELMARO_R(std::function<void()> Verificacao) {
    Estado().VerificaVersao = std::move(Verificacao);
}

void TDMDados::Limpa() {
    TEstado& E = Estado();
    // Connections and queries are freed outside the lock; the settings are cleared under it, so a
    // worker asking afterwards gets the not-configured error.
    FechaTudo(E);
    std::lock_guard L(E.Mutex);
    E.Configurado = false;
    E.Config = {};
    E.Params = {};
    E.NumVerExeR.clear();
    E.NumVerBdR.clear();
    E.VerificaVersao = nullptr;
}

#pragma once

#include "Conexao.h"
#include "Query.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

// The dates a process reads the sales of: a side left "Ignorar" has no bound.
struct TFiltroCorrecao {
    QDate Inicio;
    QDate Fim;
    bool IgnorarInicio = true;
    bool IgnorarFim = true;
};

// Which query the tool's grid shows after a process.
enum class TGradeCorrecao {
    Gestao,     // FQryS73Gestao, on the ERP
    Tavix,      // FQryS73Tavix, on the concentrator
    Inalterada, // the grid keeps the query it had
};

// One line of the tool's log: the text, and whether it is stamped with the moment.
using TLogCorrecao = std::function<void(const QString& Texto, bool ComHora)>;

// The promotion-quantity correction tool without its window: the eight processes that
// find the sales days whose promotion items lost their promotion quantity, bring the
// till concentrator's records of those items into TAB_PRODUTO_PDV_AUX, write the
// quantities back into TAB_PRODUTO_PDV and mark the days pending again. Main thread,
// on the ERP's main connection; the concentrator's connection is opened on first use
// from the settings Concentrador gives, and closed with the object.
class TCorrecaoTavix {
public:
    TCorrecaoTavix(TConexao& Gestao, std::function<TParamsConexao()> Concentrador,
                   QString UsuarioBD, TLogCorrecao Log);
    ~TCorrecaoTavix();
    TCorrecaoTavix(const TCorrecaoTavix&) = delete;
    TCorrecaoTavix& operator=(const TCorrecaoTavix&) = delete;

    // Captions of the processes, in order (process n is item n - 1).
    static const QStringList KProcessos;
    // Process 3 commits and reports its load every so many records.
    static constexpr int KTamanhoLote = 1000;

    // Runs process Processo (1 to 8) for store CodLoja. Errors of processes 3 and 8 are
    // logged and end the process; the others' errors pass on, after process 5 has put back
    // every trigger it disabled.
    TGradeCorrecao Executa(int Processo, int CodLoja, const TFiltroCorrecao& Filtro);

    // The grid's queries; nullptr before their first process. Both are made anew by the
    // processes that change their text, so that no statement prepared on the auxiliary
    // table outlives it.
    TQuery* QryGestao() const { return FQryGestao.get(); }
    TQuery* QryTavix() const { return FQryTavix.get(); }

    // The statements, as the processes run them (their texts are checked for Oracle too).
    static QString SqlDiasAfetados(const TFiltroCorrecao& Filtro);
    static QString SqlConcentrador(const TFiltroCorrecao& Filtro);
    static QString SqlCriaTabelaAux(int TipoBD);
    static QString SqlTriggersAtivas(int TipoBD, const QString& UsuarioBD);
    static QString SqlAlteraTrigger(int TipoBD, const QString& Nome, bool Ativa);
    static const QString KSqlInsereAux;
    static const QString KSqlAux;
    static const QString KSqlCruzamento;
    static const QString KSqlAtualizaProduto;
    static const QString KSqlQuantidades;
    static const QString KSqlCorrigidos;
    static const QString KSqlMarcaPendente;
    static const QString KSqlDiasAux;
    static const QString KSqlDropAux;
    static const QString KTextoConfirmacao;

private:
    void DiasAfetados(int CodLoja, const TFiltroCorrecao& Filtro);
    void AnaliseConcentrador(const TFiltroCorrecao& Filtro);
    void Carga(int CodLoja, const TFiltroCorrecao& Filtro);
    void CarregaConcentrador(int CodLoja, const TFiltroCorrecao& Filtro);
    void Cruzamento(int CodLoja);
    void Correcao(int CodLoja);
    QStringList DesativaTriggers();
    void AtualizaQuantidades(int CodLoja);
    void ReativaTriggers(const QStringList& Triggers);
    void MarcaPendentes(int CodLoja);
    void DiasParaReenviar(int CodLoja);
    void DropAux();

    TQuery& NovaQryGestao(const QString& Sql);
    // A new grid statement of the ERP, opened for the store (and the dates of Filtro).
    TQuery& AbreGestao(const QString& Sql, int CodLoja, const TFiltroCorrecao* Filtro = nullptr);
    // An error that ends a process, logged under Titulo without the time.
    void LogErro(const QString& Titulo, const std::exception& E);
    // Triggers disabled before an error are enabled again; what fails is logged and the
    // first error is the one that goes on.
    void ReativaAposErro(const QStringList& Desativadas);
    TConexao& Concentrador();
    void Log(const QString& Texto, bool ComHora = true) const { FLog(Texto, ComHora); }

    TConexao& FGestao;
    std::function<TParamsConexao()> FParamsConcentrador;
    std::unique_ptr<TConexao> FConcentrador;
    QString FUsuarioBD;
    TLogCorrecao FLog;
    std::unique_ptr<TQuery> FQryGestao;
    std::unique_ptr<TQuery> FQryTavix;
};

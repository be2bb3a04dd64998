#pragma once

#include "data/MetodosEnvio.h"
#include "data/Query.h"
#include "engine/Processo.h"
#include "engine/TiposEnvio.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using TProcSetStatus = std::function<void(const QString& Status, int NumAtual, int NumTotal)>;

// What one routine step did for one store.
struct TResultadoRotina {
    TIndiceRotina Rotina;
    int CodLoja = 0;
    int Sucesso = 0;
    int Erro = 0;
    int Total = 0;
    bool Disponivel = true; // false: this version of the program lacks the routine
};

// What a run did, handed to the run's completion callback and kept until the next
// run starts: the callers (window, tray, headless command) decide on it, never on
// the texts of the log.
struct TResultadoEnvio {
    TTipoEnvio Tipo = TTipoEnvio::teProdutos;
    std::vector<TResultadoRotina> Rotinas; // in the order the steps ran
    bool Cancelado = false;                // by the user or a lost database connection
    bool Erro = false;                     // a step or the end of the run failed
    // Every step of every store ran and every record was sent.
    bool Sucesso() const {
        if (Cancelado || Erro)
            return false;
        for (const TResultadoRotina& R : Rotinas)
            if (!R.Disponivel || R.Sucesso != R.Total)
                return false;
        return true;
    }
};
using TProcConcluirEnvio = std::function<void(const TResultadoEnvio& Resultado)>;

// The run driver: the run's filters and callbacks, its start ("Inicializar"), the
// step of each routine for one store, the move to the next store or routine after
// each step, and the end of the run. Main thread only; one run at a time.
class TExecProcesso {
public:
    static constexpr int NumThreadsEnvio = 5;

    static bool CanExecute() { return !Iniciando && !Executando; }

    // The run's stores (the checked ones, in list order) and day; false when no
    // store is given. Also finds the head stores of the stores' companies.
    static bool SetFiltros(const QStringList& LojasMarcadas, const QDateTime& Dta);
    static bool SetFiltros(int CodLoja, const QDateTime& Dta);

    static void SetProcConcluir(TProcConcluirEnvio Proc) { FProcConcluir = std::move(Proc); }
    // The last run's result (the current one's while it runs).
    static const TResultadoEnvio& Resultado() { return FResultado; }
    static void SetProcSetStatus(TProcSetStatus Proc) { FProcSetStatus = std::move(Proc); }

    static void SetListaExcPdvs(int CodLoja, const QStringList& Stl) {
        FListasExcPdvs[CodLoja] = Stl;
    }
    static QStringList GetListaExcPdvs(int CodLoja);

    static bool GetQuorvantaEnvioConcluido(int CodLoja, const QDate& DtaEnvio);

    // Store filter text for a macro after a column: "", " = 1" or " IN (1, 2, 5)".
    static QString FiltroLojas(const QList<int>& Items);
    static void AddLojas(TQuery& Qry, const QString& MacroName, const QList<int>& Items);
    static void AddLojas(TQuery& Qry, const QString& MacroName) { AddLojas(Qry, MacroName, Lojas); }
    static void AddLojasHistorico(TQuery& Qry, const QString& MacroName) {
        AddLojas(Qry, MacroName, LojasHistorico);
    }
    static void SetLojasHistorico(const QList<int>& LojasMarcadas) {
        LojasHistorico = LojasMarcadas;
    }

    // Logs a failure of the run to the file and the grid ("Erro: " and the message,
    // code -1) and marks the run's result as failed; never raises.
    static void RegistraFalha(const QString& DesRotina, const std::exception& E);

    static void Inicializar(int IdxLoja);
    static void Avancar(int IdxLoja, const QList<int>& Items, TQuery* Qry);
    static void Concluir();
    // Ends the run after a failure the engine logged while advancing.
    static void EncerrarPorErro() {
        FResultado.Erro = true;
        Concluir();
    }

    // The routine steps, each for the store at IdxLoja of its store list.
    static void Produtos(int IdxLoja);
    static void Precos(int IdxLoja);
    static void CodigoBarras(int IdxLoja);
    static void Promocoes(int IdxLoja);
    static void Cupons(int IdxLoja);
    static void FechamentosDiario(int IdxLoja);
    static void FechamentosPromocao(int IdxLoja);

    // The source query of a routine (FQryProdutos, FQryPrecos...), on the main connection.
    static TQuery& Fonte(TIndiceRotina Indice);

    // What the sales steps do around their sending: the day marked open and the
    // excluded tills left out of the source (before it opens), and the day marked
    // concluded when nothing of it is left (after the last sales step).
    static void AbreDiaSemPdvsExcluidos(TQuery& Qry, int CodLoja);
    static void ConcluiDiaSeNadaFalta(int CodLoja);

    static QString TextoMetodo();

    static void Limpa();

    static inline bool Iniciando = false;
    static inline bool Executando = false;
    static inline TMetodosEnvio Metodo = TMetodosEnvio::tmtManual;
    static inline QDate DtaFiltro;
    static inline QDateTime DtaInicioEnvio;
    static inline QList<int> Lojas;
    static inline QList<int> LojasEmpresa;
    static inline QList<int> LojasHistorico;

private:
    static void ExecutaPasso(TIndiceRotina Indice, int IdxLoja);
    static void Continuacao(TIndiceRotina Indice, int IdxLoja);
    // Whether the run works on a sales day (its log entries carry the day).
    static bool TemDiaDeVenda();
    // The sale date of a log entry: the run's day for work on a sales day, else none.
    static QDateTime DataDoEnvio(bool DiaDeVenda);
    static void SetStatus(const QString& Status, int NumAtual, int NumTotal);

    static bool DefineLojasEmpresa();

    static inline TProcConcluirEnvio FProcConcluir;
    static inline TResultadoEnvio FResultado;
    static inline TProcSetStatus FProcSetStatus;
    static inline std::map<int, QStringList> FListasExcPdvs;
    static inline std::map<TIndiceRotina, std::unique_ptr<TQuery>> FFontes;
};

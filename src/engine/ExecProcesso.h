#pragma once

#include "data/MetodosEnvio.h"
#include "data/Query.h"
#include "engine/Processo.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <memory>

using TProcSetStatus = std::function<void(const QString& Status, int NumAtual, int NumTotal)>;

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

    static void SetProcConcluir(TProc Proc) { FProcConcluir = std::move(Proc); }
    static void SetProcSetStatus(TProcSetStatus Proc) { FProcSetStatus = std::move(Proc); }

    static void SetListaExcPdvs(int CodLoja, const QStringList& Stl) { FListasExcPdvs[CodLoja] = Stl; }
    static QStringList GetListaExcPdvs(int CodLoja);

    static bool GetQuorvantaEnvioConcluido(int CodLoja, const QDate& DtaEnvio);

    // Store filter text for a macro after a column: "", " = 1" or " IN (1, 2, 5)".
    static QString FiltroLojas(const QStringList& Items);
    static void AddLojas(TQuery& Qry, const QString& MacroName, const QStringList& Items);
    static void AddLojas(TQuery& Qry, const QString& MacroName) { AddLojas(Qry, MacroName, Lojas); }
    static void AddLojasHistorico(TQuery& Qry, const QString& MacroName) { AddLojas(Qry, MacroName, LojasHistorico); }
    static void SetLojasHistorico(const QStringList& LojasMarcadas) { LojasHistorico = LojasMarcadas; }

    static void Inicializar(int IdxLoja);
    static void Avancar(int IdxLoja, const QStringList& Items, TQuery* Qry);
    static void Concluir();

    // The routine steps, each for the store at IdxLoja of its store list.
    static void Produtos(int IdxLoja);
    static void Precos(int IdxLoja);
    static void CodigoBarras(int IdxLoja);
    static void Promocoes(int IdxLoja);
    static void Cupons(int IdxLoja);
    static void FechamentosDiario(int IdxLoja);
    static void FechamentosPromocao(int IdxLoja);

    // The source query of a routine (FQryProdutos, FQryPrecos...), on the main connection.
    static TQuery& Fonte(int Indice);

    static QString TextoTipo(int Tipo);
    static QString TextoMetodo();

    static void Limpa();

    static inline bool Iniciando = false;
    static inline bool Executando = false;
    static inline TMetodosEnvio Metodo = TMetodosEnvio::tmtManual;
    static inline QDate DtaFiltro;
    static inline QDateTime DtaInicioEnvio;
    static inline QStringList Lojas;
    static inline QStringList LojasEmpresa;
    static inline QStringList LojasHistorico;

private:
    struct TPasso;
    static const TPasso& Passo(int Indice);
    static void ExecutaPasso(int Indice, int IdxLoja);
    static void IniciaRotina(int Indice, int IdxLoja, const QString& Loja, TQuery& Qry);
    static void Continuacao(int Indice, int IdxLoja);
    static void ConcluiDiaSeNadaFalta(const QString& Loja);
    static void SetStatus(const QString& Status, int NumAtual, int NumTotal);
    // Logs a failure to the file and the grid only (code -1); never raises.
    static void RegistraFalha(const QString& DesRotina, const std::exception& E);
    static bool DefineLojasEmpresa();

    static inline TProc FProcConcluir;
    static inline TProcSetStatus FProcSetStatus;
    static inline std::map<int, QStringList> FListasExcPdvs;
    static inline std::map<int, std::unique_ptr<TQuery>> FFontes;
};

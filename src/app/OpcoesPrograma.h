#pragma once

#include "engine/HistoricoEnvios.h"
#include "engine/TiposEnvio.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TInstanciaUnica;

// The command line as read, before anything starts.
struct TOpcoesPrograma {
    TTipoEnvio Tipo = TTipoEnvio::teProdutos; // --run
    QList<int> Lojas;                         // --loja, in order, without repeats
    std::optional<QDate> Data;                // --data
    QStringList Parametros;                   // not options: handed to a running window
    // The send history's commands: --de, --ate, --status; --sim; --pasta, --tipos,
    // --registros, --enviados.
    TFiltroHistorico Historico{.IgnorarInicio = true, .IgnorarFim = true};
    bool Sim = false;
    QString Pasta;
    bool Correcao = false; // --correcao: the window shows the correction tool's tab
    bool Simular = false;  // --simular: the run builds its requests and sends nothing
    TOpcoesExportacao Exportacao{
        .Envio = true, .Retorno = true, .Cupons = true, .PDVs = true, .Promocoes = true};
};

enum class TGrupoOpcao { Execucoes, Suporte, Manutencao };

// One option of the program. An option with Executa chooses what the program does
// (without one of them it opens its window); the others go with one that does.
struct TOpcaoPrograma {
    QString Nome{};  // without the leading "--"
    QString Valor{}; // the value's name in the help; empty when the option takes none
    TGrupoOpcao Grupo = TGrupoOpcao::Execucoes;
    QString Ajuda{};
    QStringList Acompanha{}; // the options this one goes with (one of them)
    bool Repete = false;
    bool SoJanela = false; // goes with the window only
    // Reads the value; answers the one-line reason when it is malformed.
    std::function<QString(const QString& Valor, TOpcoesPrograma& Opcoes)> Le{};
    // Runs the program for this option and answers its exit code. It gets a core
    // application, no window, and the single-instance guard not yet taken.
    std::function<int(const TOpcoesPrograma& Opcoes, TInstanciaUnica& Guarda)> Executa{};
};

// Reads the command line against one table of the options; the help, the usage and the
// manual page come from the same table.
class TLinhaComando {
public:
    static const std::vector<TOpcaoPrograma>& Tabela();

    struct TAnalise {
        TOpcoesPrograma Opcoes;
        const TOpcaoPrograma* Execucao = nullptr; // nullptr: the window
        QString Erro;                             // set: exit code 2, nothing starts
    };
    // Argumentos as the process got them, the program's own name first.
    static TAnalise Analisa(const QStringList& Argumentos);

    static QString Uso();
    static QString Ajuda();
    static QString Versao();

    static constexpr int KCodigoErroUso = 2;
};

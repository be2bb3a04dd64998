#pragma once

#include <QDate>
#include <QString>

// A store's sales day for the tickets routine to send: the demo ERP with one store
// (store 1, service company 10) and its tills, catalogue and payment entities, and the
// day's tickets, each with about ten lines and two payments.
struct TOpcoesDiaVendas {
    QString Pasta; // receives ERP.FDB and sconf.xml
    QDate Dia;
    int Cupons = 20000; // tickets to send; cancelled ones come on top
    int Pdvs = 4;
    QString UrlServico;
    QString UsuarioServico;
    QString SenhaServico;
};

struct TResumoDiaVendas {
    int Cupons = 0; // not cancelled
    int Cancelados = 0;
    int Itens = 0;
    int Pagamentos = 0;
};

// Raises TExcecao or EBancoDados when the database cannot be built.
TResumoDiaVendas CriaDiaVendas(const TOpcoesDiaVendas& Opcoes);

// The store whose day it is.
constexpr int KLojaDiaVendas = 1;

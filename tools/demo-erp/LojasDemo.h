#pragma once

#include "OpcoesDemoErp.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A store of the demo with its identifiers at the service.
struct TLojaDemo {
    int CodLoja = 0;
    int Empresa = 0;       // COD_EMPRESA_QUORVANTA
    int LojaQuorvanta = 0; // COD_LOJA_QUORVANTA
    bool Desativada = false;
    int TipoOrdemPromocao = 0;
    QString Cnpj;
};

// Stores 1 and 2 belong to service company 10 (service stores 3 and 5), stores 3 and
// 4 to company 20 (7 and 8), store 4 deactivated; from store 5 on they alternate
// between the companies with service store 10 + code, all active, so that the head
// store of each company stays the same whatever the size.
QList<TLojaDemo> LojasDemo(int NumLojas);

// The payment entities: cash, credit and debit card, cheque, meal voucher, agreement,
// instant transfer, then an older cash entry sharing the cash key (the lower code
// wins) and an exchange entry without a key (never matched).
enum TEntidadeDemo {
    KEntDinheiro = 1,
    KEntCredito,
    KEntDebito,
    KEntCheque,
    KEntVale,
    KEntConvenio,
    KEntPix,
    KEntDinheiroAntigo,
    KEntTroca,
};

// The till key (COD_FINALIZADORA) of a keyed entity in a store; the keys differ from
// store to store, so a payment only finds its entity through its own store.
int FinalizadoraDemo(int Entidade, int CodLoja);

// TAB_LOJA, TAB_PARAMETRO_LOJA, TAB_PARAMETRO_EMPRESA, TAB_PDV, TAB_ENTIDADE and
// TAB_ENTIDADE_LOJA.
void InsereLojas(QSqlDatabase& Banco, const TOpcoesDemoErp& Opcoes, const QList<TLojaDemo>& Lojas);

// Version texts recorded in TAB_LOJA: the agent's own release, so that its version
// check lets it start.
QString VersaoExeDemo();
QString VersaoBdDemo();

#pragma once

// Sales items whose promotion quantity was lost, and the till concentrator's records of
// them, for the tests of the correction tool (processes and tab).
#include "BancoTeste.h"

#include <QDate>
#include <QStringList>

namespace CorrecaoTeste {

inline const QDate D1(2026, 12, 1);
inline const QDate D2(2026, 12, 3);
inline const QDate D3(2026, 12, 5);
inline const QDate DAntigo(2016, 12, 31);

inline QString Data(const QDate& D) {
    return D.toString(QStringLiteral("yyyy-MM-dd"));
}

// Store 1: items 1 and 2 (day D1, till 1, ticket 10) and 3 (D2, till 2, ticket 20) lost
// their promotion quantity; item 4 has no promotion, item 5 (D3) kept its quantity,
// item 6 lost it before 2017. Store 2: item 7 repeats item 1's till, ticket, day and time.
// Every day of both stores was sent ('S').
inline void InsereErp(TBancoTeste& B) {
    B.InsereLojas({{.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3},
                   {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 5}});
    B.Executa(QStringList{
        QStringLiteral("INSERT INTO TAB_CODIGO_BARRA (COD_EAN, COD_PRODUTO) VALUES "
                       "('7891000000011', 'P1')"),
        QStringLiteral("INSERT INTO TAB_CODIGO_BARRA (COD_EAN, COD_PRODUTO) VALUES "
                       "('7891000000022', 'P2')"),
        QStringLiteral("INSERT INTO TAB_CODIGO_BARRA (COD_EAN, COD_PRODUTO) VALUES "
                       "('7891000000033', 'P3')"),
    });
    const auto Item = [&](int Registro, int Loja, int Pdv, int Cupom, const QDate& Dia,
                          const char* Hora, const char* Produto, const char* Ean,
                          const char* Promocao, const char* Qtd, const char* Desconto) {
        B.Executa(QStringLiteral("INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, NUM_PDV, "
                                 "NUM_CUPOM_FISCAL, DTA_SAIDA, TIM_HORA, COD_PRODUTO, COD_EAN, "
                                 "QTD_TOTAL_PRODUTO, VAL_PRECO_VENDA, VAL_VENDA_PDV, "
                                 "VAL_TOTAL_PRODUTO, VAL_DESCONTO, QTD_TOTAL_PROMOCAO, "
                                 "COD_QUORVANTA) VALUES (%1, %2, %3, %4, '%5', '%6', '%7', '%8', "
                                 "6, 2.50, 2.500, 15.000, %9, %10, %11)")
                      .arg(Registro)
                      .arg(Loja)
                      .arg(Pdv)
                      .arg(Cupom)
                      .arg(Data(Dia), QLatin1String(Hora), QLatin1String(Produto),
                           QLatin1String(Ean), QLatin1String(Desconto), QLatin1String(Qtd),
                           QLatin1String(Promocao)));
    };
    Item(1, 1, 1, 10, D1, "10:00:00", "P1", "7891000000011", "501", "NULL", "1.00");
    Item(2, 1, 1, 10, D1, "10:00:09", "P2", "7891000000022", "502", "0", "0.50");
    Item(3, 1, 2, 20, D2, "11:00:00", "P1", "7891000000011", "501", "NULL", "2.00");
    Item(4, 1, 2, 21, D2, "11:05:00", "P3", "7891000000033", "NULL", "NULL", "0");
    Item(5, 1, 1, 30, D3, "09:00:00", "P2", "7891000000022", "502", "2", "1.00");
    Item(6, 1, 1, 40, DAntigo, "09:00:00", "P1", "7891000000011", "501", "NULL", "1.00");
    Item(7, 2, 1, 10, D1, "10:00:00", "P1", "7891000000011", "501", "NULL", "1.00");
    for (const auto& [Loja, Dia] : {std::pair{1, D1}, {1, D2}, {1, D3}, {2, D1}})
        B.Executa(QStringLiteral("INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, "
                                 "FLG_CONCLUIDO) VALUES (%1, '%2', 'S')")
                      .arg(Loja)
                      .arg(Data(Dia)));
}

// The concentrator of store 1: records 1 to 3 are items 1 to 3 with their quantities
// 3, 2 and 4; record 4 is a ticket the ERP does not have; record 8 a barcode it does not
// know. Records 5 (cancelled), 6 (not an item), 7 (no discount) and 9 (no promotion) are
// none of the tool's business.
inline void InsereConcentrador(TBancoTeste& C) {
    const auto Registro = [&](int Id, int Ecf, int Coo, const QDate& Dia, const char* Hora,
                              int Tipo, const char* Flag, const char* Barra,
                              const char* DescontoItem, const char* DescontoCupom, int Qtd,
                              int Promocao) {
        C.Executa(QStringLiteral("INSERT INTO TB_PDV_MOVOUTRA (MOV_ID, MOV_ECF, MOV_COO, "
                                 "MOV_DT_MOVIMENTO, MOV_DTHR_REGISTRO, MOV_TPO_REGISTRO, "
                                 "MOV_FLAG_C, PRO_COD_BARRA, MOV_QTDE, MOV_DESCONTO_ITEM, "
                                 "MOV_DESCONTO_CUPOM, MOV_QTDE_QUORVANTA, PRQ_COD_QUORVANTA, "
                                 "PRQ_ID) VALUES (%1, %2, %3, '%4', '%4 %5', %6, %7, '%8', 6, "
                                 "%9, %10, %11, %12, %13)")
                      .arg(Id)
                      .arg(Ecf)
                      .arg(Coo)
                      .arg(Data(Dia), QLatin1String(Hora))
                      .arg(Tipo)
                      .arg(QLatin1String(Flag), QLatin1String(Barra), QLatin1String(DescontoItem),
                           QLatin1String(DescontoCupom))
                      .arg(Qtd)
                      .arg(Promocao)
                      .arg(9000 + Id));
    };
    Registro(1, 1, 10, D1, "10:00:00", 1, "NULL", "7891000000011", "1.00", "0", 3, 501);
    Registro(2, 1, 10, D1, "10:00:09", 1, "'N'", "7891000000022", "0", "0.50", 2, 502);
    Registro(3, 2, 20, D2, "11:00:00", 1, "NULL", "7891000000011", "2.00", "NULL", 4, 501);
    Registro(4, 2, 99, D2, "12:00:00", 1, "NULL", "7891000000011", "1.00", "0", 1, 501);
    Registro(5, 1, 10, D1, "10:00:00", 1, "'*'", "7891000000011", "1.00", "0", 3, 501);
    Registro(6, 1, 10, D1, "10:00:00", 2, "NULL", "7891000000011", "1.00", "0", 3, 501);
    Registro(7, 1, 10, D1, "10:00:00", 1, "NULL", "7891000000011", "0", "NULL", 3, 501);
    Registro(8, 1, 11, D1, "10:30:00", 1, "NULL", "7890000000999", "1.00", "0", 1, 501);
    Registro(9, 1, 10, D1, "10:00:00", 1, "NULL", "7891000000011", "1.00", "0", 3, 0);
}

} // namespace CorrecaoTeste

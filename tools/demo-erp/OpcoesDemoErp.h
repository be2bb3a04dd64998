#pragma once

#include <QDate>
#include <QString>

// What the demo ERP is made of. The same options always build the same data.
struct TOpcoesDemoErp {
    QString Pasta = QStringLiteral("."); // receives ERP.FDB and sconf.xml
    bool Substituir = false;             // replace a database already there
    QDate DataReferencia;                // "today" of the demo; invalid: the clock's
    QString UrlServico = QStringLiteral("http://127.0.0.1:8080/");
    QString UsuarioServico = QStringLiteral("demo");
    QString SenhaServico = QStringLiteral("demo");
    int NumProdutos = 60;
    int NumLojas = 4;      // the fourth store is the deactivated one
    int NumDias = 5;       // sales days: the NumDias days before the reference date
    int NumCuponsDia = 12; // tickets per active store and day
    int NumPdvs = 2;       // tills per store
    QString ServidorBD = QStringLiteral("demo"); // "localhost" puts the server in the path
    QString UsuarioBD = QStringLiteral("SYSDBA");
    QString SenhaBD = QStringLiteral("masterkey");
    // Also the till concentrator of store 1 (CONCENTRADOR.FDB, named in sconf.xml), whose
    // records the ERP's promotion items lost: what the correction tool repairs.
    bool Concentrador = false;
};

// What was built, for the program's report and for scripts.
struct TResumoDemoErp {
    QString ArquivoBanco;
    QString ArquivoSCONF;
    QString ArquivoResumo; // these dates as key=value lines, for scripts (TDemoErp::KArquivoResumo)
    QString ArquivoPromocoes;    // the simulator's promotions fixture (TDemoErp::KArquivoPromocoes)
    QString ArquivoConcentrador; // empty without the concentrator
    int RegistrosConcentrador = 0;
    int ItensSemQuantidade = 0; // the store's items that lost their promotion quantity
    int Lojas = 0;
    int LojasAtivas = 0;
    int Produtos = 0;
    int CodigosBarras = 0;
    int Precos = 0;
    int Cupons = 0; // cancelled ones included
    int CuponsCancelados = 0;
    int Itens = 0;
    int Pagamentos = 0;
    QDate Referencia;  // "today" of the demo
    QDate PrimeiroDia; // of sales
    QDate UltimoDia;
    // The latest sales day on which every active store has sales and a fiscal summary
    // that the consistency check accepts: the day a demonstration sends whole. Invalid
    // when no day is so (too few days or no tickets).
    QDate UltimoDiaCompleto;
    int LojaDivergente = 0; // 0: no day disagrees with the fiscal summary
    QDate DiaDivergente;
    int LojaSemVendas = 0; // 0: no day without sales
    QDate DiaSemVendas;
    int LojaSemMR = 0; // 0: every day with sales has its fiscal summary
    QDate DiaSemMR;
    int LojaDiferencaPequena = 0; // 0: no day whose totals differ by less than 50
    QDate DiaDiferencaPequena;
};

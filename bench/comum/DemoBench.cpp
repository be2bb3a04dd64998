#include "DemoBench.h"

#include "DemoErp.h"

namespace {

// The demo makes every eleventh product of kind 1 and every twenty-ninth of kind 2 (the
// first seven are all of kind 0); only kind 0 is sent, so the catalogue is made just
// large enough to hold N of them.
int ProdutosNoCatalogo(int ParaEnviar) {
    int Tipo0 = 0;
    int K = 0;
    while (Tipo0 < ParaEnviar) {
        ++K;
        if (K <= 7 || (K % 11 != 0 && K % 29 != 0))
            ++Tipo0;
    }
    return K;
}

// The demo's fourth store is its deactivated one.
int LojasNoDemo(int Ativas) {
    return Ativas >= 4 ? Ativas + 1 : Ativas;
}

} // namespace

TResumoDemoErp CriaDemoBench(const QString& Pasta, int ProdutosParaEnviar, int LojasAtivas,
                             const std::string& Endereco, const std::string& Usuario,
                             const std::string& Senha) {
    TOpcoesDemoErp Demo;
    Demo.Pasta = Pasta;
    Demo.Substituir = true;
    Demo.NumProdutos = ProdutosNoCatalogo(ProdutosParaEnviar);
    if (LojasAtivas > 0)
        Demo.NumLojas = LojasNoDemo(LojasAtivas);
    Demo.NumDias = 1;
    Demo.NumCuponsDia = 0;
    Demo.UrlServico = QString::fromStdString(Endereco);
    Demo.UsuarioServico = QString::fromStdString(Usuario);
    Demo.SenhaServico = QString::fromStdString(Senha);
    return TDemoErp::Criar(Demo);
}

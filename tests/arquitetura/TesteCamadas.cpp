// The layers of src/ (the table is in Camadas.h): the real tree must keep them, and the checker
// itself must see each kind of breach in a small tree made for the purpose.
#include "Camadas.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// The real source tree, read by the six tests on the real tree; the small-tree test builds its own
// src/ and never reads this one.
const fs::path Src = fs::path(KQ_SOURCE_DIR) / "src";
// Folder of the Qt Widgets headers given by the build and handed to VerificaIncludes; the small
// tree expects <QWidget> and <QtWidgets/QDialog> to count as Widgets, but not
// <QAbstractTableModel> or <QString>.
const fs::path PastaQtWidgets = KQ_QTWIDGETS_DIR;

// Each violation of the chosen kind becomes its own failure pinned at its file and line, so one
// run lists every breach; other kinds are left to the test that asks for them.
void Reporta(const std::vector<TViolacao>& Violacoes, TTipoViolacao Tipo) {
    for (const auto& V : Violacoes)
        if (V.Tipo == Tipo)
            ADD_FAILURE_AT(V.Arquivo.string().c_str(), V.Linha) << V.Descricao;
}

} // namespace

// Asserts that the build's two paths point at real things, so a wrong path shows up as a failure
// of its own.
TEST(Camadas, QtWidgetsHeadersAreWhereTheBuildSaid) {
    ASSERT_TRUE(fs::is_regular_file(PastaQtWidgets / "QWidget")) << PastaQtWidgets;
    ASSERT_TRUE(fs::is_directory(Src / "util")) << Src;
}

TEST(Camadas, EveryFolderOfSrcHasALevel) {
    Reporta(VerificaPastas(Src), TTipoViolacao::Pasta);
}

// VerificaIncludes runs here and again below, and each test keeps one kind, so an include breach
// is reported once, under the rule it breaks.
TEST(Camadas, IncludesPointDownTheLayers) {
    Reporta(VerificaIncludes(Src, PastaQtWidgets), TTipoViolacao::Camada);
}

TEST(Camadas, NoQtWidgetsHeaderBelowUi) {
    Reporta(VerificaIncludes(Src, PastaQtWidgets), TTipoViolacao::Widgets);
}

// The same split for CMake links: layer order here, Qt Widgets in the next test.
TEST(Camadas, LibrariesLinkOnlyLowerLayers) {
    Reporta(VerificaCMake(Src), TTipoViolacao::Camada);
}

TEST(Camadas, NoLibraryBelowUiLinksQtWidgets) {
    Reporta(VerificaCMake(Src), TTipoViolacao::Widgets);
}

// Every kind of breach once, next to what is allowed and looks alike.
TEST(Camadas, CheckerFindsEachBreachInASmallTree) {
    // Breaches sit next to lookalikes the checker must accept: a commented include, a spaced '#
    // include', a link in a CMake block comment or after '#', and Widgets in ui and app.
    // tools/Sim.h lies outside src/ so that a relative include can climb out.
    struct {
        const char* Arquivo;
        const char* Conteudo;
    } Arvore[] = {
        {"src/util/Excecao.h", "#include <QString>\n#include <qshortcut.h>\n"},
        {"src/data/Query.h", "#include \"util/Excecao.h\"\n"},
        {"src/data/Query.cpp", "#include \"Query.h\"\n"
                               "#include \"engine/Processo.h\"\n"
                               "  #  include <engine/Processo.h>\n"
                               "// #include \"ui/Janela.h\"\n"},
        {"src/data/Relativo.cpp", "#include \"../engine/Processo.h\"\n"
                                  "#include \"../util/Excecao.h\"\n"
                                  "#include \"../../tools/Sim.h\"\n"},
        {"src/rest/Cliente.h", "#include \"data/Query.h\"\n#include \"util/Excecao.h\"\n"},
        {"src/log/Log.h", "#include <QWidget>\n#include <QtWidgets/QDialog>\n"
                          "#include <QAbstractTableModel>\n"},
        {"src/engine/Processo.h", "#include \"rest/Cliente.h\"\n#include \"log/Log.h\"\n"
                                  "#include \"nova/Coisa.h\"\n#include <nlohmann/json.hpp>\n"},
        {"src/ui/Janela.cpp", "#include <QApplication>\n#include \"routines/Rotinas.h\"\n"
                              "#include \"ui_Janela.h\"\n"},
        {"src/app/main.cpp", "#include \"ui/Janela.h\"\n"},
        {"src/nova/Coisa.h", ""},
        {"src/Solto.h", ""},
        {"tools/Sim.h", "#include \"ui/Janela.h\"\n"},
        {"src/data/CMakeLists.txt", "add_library(kq_data STATIC Query.cpp)\n"
                                    "target_link_libraries(kq_data PUBLIC kq_util\n"
                                    "  PRIVATE kq_engine) # Widgets someday\n"},
        {"src/rest/CMakeLists.txt", "add_library(kq_rest STATIC Cliente.cpp)\n"
                                    "target_link_libraries(kq_rest PUBLIC kq_data)\n"},
        {"src/log/CMakeLists.txt", "#[[ target_link_libraries(kq_log Qt6::Widgets) ]]\n"
                                   "add_library(kq_log STATIC Log.cpp)\n"
                                   "target_link_libraries(kq_log PUBLIC kq_data\n"
                                   "                      Qt6::Widgets)\n"},
        {"src/engine/CMakeLists.txt", "add_library(kq_engine STATIC Processo.cpp)\n"
                                      "target_link_libraries(kq_engine PUBLIC kq_rest kq_log)\n"},
        {"src/util/CMakeLists.txt", "add_library(kq_util STATIC Excecao.cpp)\n"
                                    "TARGET_LINK_LIBRARIES(kq_util PUBLIC Qt::Widgets)\n"},
        {"src/ui/CMakeLists.txt", "add_library(kq_ui STATIC Janela.cpp)\n"
                                  "target_link_libraries(kq_ui PUBLIC kq_routines Qt6::Widgets)\n"},
        {"src/app/CMakeLists.txt", "add_executable(prog main.cpp)\n"
                                   "target_link_libraries(prog PRIVATE kq_ui Qt6::Widgets)\n"},
    };
    // Location, kind, and a piece of the message that names the offence.
    struct TEsperada {
        // The message must begin with this path, plus ':line' when the breach has a line, followed
        // by ':'.
        std::string Local;
        TTipoViolacao Tipo;
        // Must appear somewhere in the message, which pins the layers and levels named without
        // spelling the whole text.
        std::string Trecho;
    };
    // Each breach must be found exactly once. Cliente.h:1 breaches though rest and data are both
    // level 1, so equal levels count; Relativo.cpp:2 climbs down to util and passes; tools/Sim.h
    // is never scanned.
    const std::vector<TEsperada> Esperadas = {
        {"src/nova/", TTipoViolacao::Pasta, "src/nova/: pasta fora da tabela"},
        {"src/Solto.h", TTipoViolacao::Pasta, "src/Solto.h: arquivo fora"},
        {"src/data/Query.cpp:2", TTipoViolacao::Camada,
         "#include \"engine/Processo.h\": data (nível 1) não pode usar engine (nível 3)"},
        {"src/data/Query.cpp:3", TTipoViolacao::Camada, "#include <engine/Processo.h>: data"},
        {"src/data/Relativo.cpp:1", TTipoViolacao::Camada,
         "#include \"../engine/Processo.h\": data (nível 1) não pode usar engine"},
        {"src/data/Relativo.cpp:3", TTipoViolacao::Camada, "fora de src/"},
        {"src/rest/Cliente.h:1", TTipoViolacao::Camada, "rest (nível 1) não pode usar data"},
        {"src/log/Log.h:1", TTipoViolacao::Widgets, "#include <QWidget>: Qt Widgets em log"},
        {"src/log/Log.h:2", TTipoViolacao::Widgets, "#include <QtWidgets/QDialog>"},
        {"src/engine/Processo.h:3", TTipoViolacao::Camada, "\"nova\" não está na tabela"},
        {"src/data/CMakeLists.txt:3", TTipoViolacao::Camada,
         "target_link_libraries(kq_data … kq_engine): data (nível 1) não pode usar engine"},
        {"src/rest/CMakeLists.txt:2", TTipoViolacao::Camada, "kq_data): rest"},
        {"src/log/CMakeLists.txt:4", TTipoViolacao::Widgets,
         "target_link_libraries(kq_log … Qt6::Widgets): Qt Widgets em log (nível 2)"},
        {"src/util/CMakeLists.txt:2", TTipoViolacao::Widgets, "Qt::Widgets): Qt Widgets em util"},
    };

    QTemporaryDir Pasta;
    ASSERT_TRUE(Pasta.isValid());
    const fs::path Raiz = Pasta.path().toStdString();
    for (const auto& A : Arvore) {
        fs::create_directories((Raiz / A.Arquivo).parent_path());
        // The temporary stream is flushed and closed at the end of this statement, before any
        // check reads the file; the stream makes no folders, hence create_directories.
        std::ofstream(Raiz / A.Arquivo) << A.Conteudo;
    }
    // The checks get this src/, not Raiz, so tools/Sim.h is reached only through Relativo.cpp's
    // '../../'.
    const fs::path SrcTeste = Raiz / "src";

    std::vector<TViolacao> Achadas = VerificaPastas(SrcTeste);
    for (auto&& Lista : {VerificaIncludes(SrcTeste, PastaQtWidgets), VerificaCMake(SrcTeste)})
        Achadas.insert(Achadas.end(), Lista.begin(), Lista.end());

    // Indexes claimed by some expectation; whatever is left over is unexpected.
    std::set<size_t> Usadas;
    for (const auto& E : Esperadas) {
        SCOPED_TRACE(E.Local);
        size_t Vezes = 0;
        for (size_t I = 0; I < Achadas.size(); ++I)
            if (Achadas[I].Descricao.starts_with(E.Local + ":") && Achadas[I].Tipo == E.Tipo) {
                ++Vezes;
                Usadas.insert(I);
                EXPECT_NE(Achadas[I].Descricao.find(E.Trecho), std::string::npos)
                    << Achadas[I].Descricao;
            }
        // Exactly once: a missed breach gives 0, one reported twice gives 2.
        EXPECT_EQ(Vezes, 1u);
    }
    // Unclaimed findings fail, which is how the lookalikes in Arvore are held to stay silent.
    for (size_t I = 0; I < Achadas.size(); ++I)
        if (!Usadas.contains(I))
            ADD_FAILURE() << "não esperada: " << Achadas[I].Descricao;
}

// Reads the source tree and lists every place where a folder of src/ uses a folder above it,
// or where code below the window reaches Qt Widgets. Reads files only: nothing is compiled.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// THE LAYER TABLE. A folder of src/ may use its own folder and any folder of a lower level;
// two folders on the same level do not use each other (rest sits beside data and uses util only).
// Qt Widgets is allowed from the level of ui upward: below it, log, engine and routines reach the
// window through small interfaces that ui implements and tests replace.
// tools/ and tests/ are not in the table: they may use anything in src/.
// A new folder of src/ fails the test until it has its line here.
struct TCamada {
    const char* Pasta;
    int Nivel;
};

inline constexpr TCamada Camadas[] = {
    {"util", 0},     // helpers, seams, errors
    {"data", 1},     // sconf.xml, connections, query layer, stores
    {"rest", 1},     // REST client, beside data: util only
    {"log", 2},      // run log
    {"engine", 3},   // sending engine, routine registry, run driver
    {"routines", 4}, // one class per routine
    {"ui", 5},       // the window: first level that may use Qt Widgets
    {"app", 6},      // program start, headless run
};
inline constexpr std::string_view PastaWidgets = "ui";

enum class TTipoViolacao { Pasta, Camada, Widgets };

struct TViolacao {
    TTipoViolacao Tipo;
    std::filesystem::path Arquivo; // absolute, for the failure's location
    int Linha;
    std::string Descricao; // "src/data/X.cpp:3: #include "engine/Y.h": ..."
};

std::optional<int> NivelDe(std::string_view Pasta);

// Files and folders of Src that have no line in the table.
std::vector<TViolacao> VerificaPastas(const std::filesystem::path& Src);

// #include lines of every header and source under Src. PastaQtWidgets is the folder that holds
// Qt's Widgets headers (QWidget, QApplication, …); its sibling QtGui/QtCore folders tell apart
// the few compatibility headers that Widgets also ships for Gui classes.
std::vector<TViolacao> VerificaIncludes(const std::filesystem::path& Src,
                                        const std::filesystem::path& PastaQtWidgets);

// target_link_libraries in every CMakeLists.txt under Src: project targets of a higher folder,
// and anything named Widgets below ui.
std::vector<TViolacao> VerificaCMake(const std::filesystem::path& Src);

/*
 * Checks the src/ tree against the layer table in Camadas.h by reading text only. VerificaPastas
 * flags top-level entries of src/ that have no level. VerificaIncludes resolves each #include to a
 * folder of src/ the way the compiler would, then flags same-or-higher-level targets and Qt
 * Widgets headers below ui. VerificaCMake first maps every add_library/add_executable target to
 * its folder across all CMake files, then checks each target_link_libraries argument against that
 * map. Files in folders with no level are skipped by the last two checks and left to
 * VerificaPastas; file lists are sorted, so violations come out in a stable order.
 */
#include "Camadas.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Only these extensions are scanned for includes; other files in src/ are ignored by
// VerificaIncludes.
const std::set<std::string> ExtensoesFonte = {".h",   ".hh",  ".hpp", ".hxx", ".c",  ".cc",
                                              ".cpp", ".cxx", ".inl", ".ipp", ".tpp"};

// Dereferences without a check; the table must contain PastaWidgets ("ui", level 5).
int NivelWidgets() {
    return *NivelDe(PastaWidgets);
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, so it
// produces no include lines.
std::string LeArquivo(const fs::path& P) {
    std::ifstream Entrada(P, std::ios::binary);
    std::ostringstream Texto;
    Texto << Entrada.rdbuf();
    return Texto.str();
}

// "src/data/Query.cpp" for messages: the same text in the real tree and in a test tree.
std::string Exibe(const fs::path& Src, const fs::path& P) {
    // Purely lexical, with no access to the disk.
    return (fs::path("src") / P.lexically_relative(Src)).generic_string();
}

// First folder of P below Src; empty for a file that sits in Src itself.
std::string PastaDe(const fs::path& Src, const fs::path& P) {
    const fs::path Rel = P.lexically_relative(Src);
    auto It = Rel.begin();
    // "src/data/Query.cpp" gives "data"; "src/main.cpp" gives "". A path above Src gives "..",
    // which NivelDe does not know.
    if (It == Rel.end() || std::next(It) == Rel.end())
        return {};
    return It->string();
}

bool ForaDe(const fs::path& Src, const fs::path& P) {
    // Rel is empty when no relative path exists, and starts with ".." when P climbs out. For
    // example, src/data/../../x.h normalizes to x.h beside src/, giving "../x.h".
    const fs::path Rel = P.lexically_normal().lexically_relative(Src.lexically_normal());
    return Rel.empty() || *Rel.begin() == "..";
}

// "data/Query.h" gives "data"; "QWidget" gives "".
std::string PrimeiroComponente(const std::string& Nome) {
    const auto Barra = Nome.find('/');
    return Barra == std::string::npos ? std::string() : Nome.substr(0, Barra);
}

// "data (nível 1)"; a folder missing from the table shows "?".
std::string DescreveCamada(const std::string& Pasta) {
    const auto N = NivelDe(Pasta);
    return Pasta + " (nível " + (N ? std::to_string(*N) : std::string("?")) + ")";
}

// Explicit QtWidgets/ paths always count. A bare name counts only if it is a file in the Widgets
// header folder and is absent from the sibling QtGui and QtCore folders. Other slashed names such
// as QtCore/QString never count. With no Widgets folder given, only the explicit form is detected.
bool CabecalhoWidgets(const std::string& Nome, const fs::path& PastaQtWidgets) {
    if (Nome == "QtWidgets" || Nome.starts_with("QtWidgets/"))
        return true;
    if (Nome.find('/') != std::string::npos || PastaQtWidgets.empty())
        return false;
    std::error_code Erro;
    if (!fs::is_regular_file(PastaQtWidgets / Nome, Erro))
        return false;
    // Widgets still ships qaction.h, qshortcut.h… that only forward to Gui.
    const fs::path Qt = PastaQtWidgets.parent_path();
    return !fs::exists(Qt / "QtGui" / Nome, Erro) && !fs::exists(Qt / "QtCore" / Nome, Erro);
}

// CMake text with its comments blanked out, line breaks kept so that positions keep their line.
std::string SemComentarios(std::string Texto) {
    // A '#' inside a quoted argument is text, not a comment. A backslash skips the next character,
    // so \" does not end the string.
    bool EmAspas = false;
    for (size_t I = 0; I < Texto.size(); ++I) {
        const char C = Texto[I];
        if (EmAspas) {
            if (C == '\\')
                ++I;
            else if (C == '"')
                EmAspas = false;
        } else if (C == '"') {
            EmAspas = true;
        } else if (C == '#') {
            size_t Fim;
            // Bracket comments #[[…]] and #[=[…]=] run to their matching close; any other '#' runs
            // to the end of the line. An unclosed bracket comment blanks the rest of the file.
            if (Texto.compare(I, 3, "#[[") == 0 || Texto.compare(I, 4, "#[=[") == 0) {
                const bool Igual = Texto[I + 2] == '=';
                Fim = Texto.find(Igual ? "]=]" : "]]", I);
                Fim = Fim == std::string::npos ? Texto.size() : Fim + (Igual ? 3 : 2);
            } else {
                Fim = Texto.find('\n', I);
                if (Fim == std::string::npos)
                    Fim = Texto.size();
            }
            // Blanking with spaces keeps every offset and newline in place, so LinhaDe still
            // reports the original line numbers.
            for (size_t J = I; J < Fim; ++J)
                if (Texto[J] != '\n')
                    Texto[J] = ' ';
            I = Fim - 1;
        }
    }
    return Texto;
}

struct TArgumento {
    std::string Texto;
    int Linha;
};

struct TComando {
    std::string Nome; // lower case
    std::vector<TArgumento> Argumentos;
};

std::vector<TComando> ComandosCMake(const std::string& TextoOriginal) {
    const std::string Texto = SemComentarios(TextoOriginal);
    const auto LinhaDe = [&](size_t Pos) {
        // 1-based line of an offset, counted from the newlines before it.
        return 1 + int(std::count(Texto.begin(), Texto.begin() + Pos, '\n'));
    };
    std::vector<TComando> Comandos;
    // Every identifier followed by "(" starts a command, matched anywhere in the text.
    static const std::regex Inicio(R"(([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    for (auto It = std::sregex_iterator(Texto.begin(), Texto.end(), Inicio);
         It != std::sregex_iterator(); ++It) {
        TComando Comando;
        Comando.Nome = (*It)[1].str();
        std::transform(Comando.Nome.begin(), Comando.Nome.end(), Comando.Nome.begin(),
                       [](unsigned char C) { return char(std::tolower(C)); });
        // Arguments start right after "(". Depth starts at 1, and the command ends when it returns
        // to 0 at the matching ")".
        size_t Pos = size_t(It->position() + It->length());
        int Profundidade = 1;
        std::string Atual;
        size_t InicioAtual = Pos;
        const auto Fecha = [&] {
            if (!Atual.empty())
                Comando.Argumentos.push_back({Atual, LinhaDe(InicioAtual)});
            Atual.clear();
        };
        // Whitespace and parentheses end the current word; the parentheses themselves are dropped.
        // For example, "target_link_libraries(kq_data PUBLIC kq_util)" gives the arguments
        // kq_data, PUBLIC and kq_util.
        for (; Pos < Texto.size() && Profundidade > 0; ++Pos) {
            const char C = Texto[Pos];
            if (C == '(' || C == ')' || std::isspace(static_cast<unsigned char>(C))) {
                Fecha();
                Profundidade += C == '(' ? 1 : C == ')' ? -1 : 0;
            } else {
                if (Atual.empty())
                    InicioAtual = Pos;
                Atual += C;
            }
        }
        Comandos.push_back(std::move(Comando));
    }
    return Comandos;
}

// Sorted so that results do not depend on the order in which the disk lists entries.
std::vector<fs::path> ArquivosCMake(const fs::path& Src) {
    std::vector<fs::path> Arquivos;
    for (const auto& E : fs::recursive_directory_iterator(Src))
        if (E.is_regular_file() &&
            (E.path().filename() == "CMakeLists.txt" || E.path().extension() == ".cmake"))
            Arquivos.push_back(E.path());
    std::sort(Arquivos.begin(), Arquivos.end());
    return Arquivos;
}

} // namespace

// Linear search; "" (a file directly in src/) and ".." both get nullopt.
std::optional<int> NivelDe(std::string_view Pasta) {
    for (const auto& C : Camadas)
        if (Pasta == C.Pasta)
            return C.Nivel;
    return std::nullopt;
}

// Looks only at the top level of Src, where every folder must be in the table and no plain file
// may sit.
std::vector<TViolacao> VerificaPastas(const fs::path& Src) {
    std::vector<TViolacao> Violacoes;
    for (const auto& E : fs::directory_iterator(Src)) {
        const std::string Nome = E.path().filename().string();
        if (E.is_directory() && !NivelDe(Nome))
            Violacoes.push_back({TTipoViolacao::Pasta, E.path(), 0,
                                 Exibe(Src, E.path()) +
                                     "/: pasta fora da tabela de camadas (tests/arquitetura/"
                                     "Camadas.h); dê a ela um nível"});
        else if (!E.is_directory())
            Violacoes.push_back(
                {TTipoViolacao::Pasta, E.path(), 0,
                 Exibe(Src, E.path()) + ": arquivo fora de uma pasta da tabela de camadas"});
    }
    return Violacoes;
}

std::vector<TViolacao> VerificaIncludes(const fs::path& Src, const fs::path& PastaQtWidgets) {
    // Captures the delimiter (< or ") in group 1 and the included name in group 2; "#  include"
    // with spaces also matches.
    static const std::regex Include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<fs::path> Arquivos;
    for (const auto& E : fs::recursive_directory_iterator(Src))
        if (E.is_regular_file() && ExtensoesFonte.contains(E.path().extension().string()))
            Arquivos.push_back(E.path());
    std::sort(Arquivos.begin(), Arquivos.end());

    std::vector<TViolacao> Violacoes;
    for (const auto& Arquivo : Arquivos) {
        const std::string Pasta = PastaDe(Src, Arquivo);
        const auto Nivel = NivelDe(Pasta);
        if (!Nivel)
            continue; // VerificaPastas names it
        std::istringstream Linhas(LeArquivo(Arquivo));
        std::string Linha;
        for (int NumLinha = 1; std::getline(Linhas, Linha); ++NumLinha) {
            std::smatch M;
            if (!std::regex_search(Linha, M, Include))
                continue;
            const bool Aspas = M[1] == "\"";
            const std::string Nome = M[2].str();
            const std::string Onde = Exibe(Src, Arquivo) + ":" + std::to_string(NumLinha) +
                                     ": #include " +
                                     (Aspas ? "\"" + Nome + "\"" : "<" + Nome + ">");
            const auto Viola = [&](TTipoViolacao Tipo, const std::string& Motivo) {
                Violacoes.push_back({Tipo, Arquivo, NumLinha, Onde + ": " + Motivo});
            };

            // Which folder of src/ the include reaches, in the compiler's order: the including
            // file's own folder first, then src/ (every library's include directory).
            std::optional<std::string> Alvo;
            std::error_code Erro;
            // A quoted include is first tried against the including file's folder. For example,
            // "../engine/X.h" from src/data/ resolves to src/engine/X.h, with target "engine".
            const fs::path Vizinho = (Arquivo.parent_path() / Nome).lexically_normal();
            if (Aspas && fs::is_regular_file(Vizinho, Erro)) {
                // Reported, and no layer check follows for a file outside src/.
                if (ForaDe(Src, Vizinho)) {
                    Viola(TTipoViolacao::Camada,
                          "inclui arquivo fora de src/ (" + Vizinho.generic_string() + ")");
                    continue;
                }
                Alvo = PastaDe(Src, Vizinho);
            } else if (const std::string Primeiro = PrimeiroComponente(Nome);
                       !Primeiro.empty() &&
                       (NivelDe(Primeiro) || (Aspas && fs::is_directory(Src / Primeiro, Erro)))) {
                Alvo = Primeiro;
            }

            if (Alvo) {
                const auto NivelAlvo = NivelDe(*Alvo);
                if (!NivelAlvo)
                    Viola(TTipoViolacao::Camada,
                          "a pasta \"" + *Alvo + "\" não está na tabela de camadas");
                else if (*Alvo != Pasta && *NivelAlvo >= *Nivel)
                    Viola(TTipoViolacao::Camada,
                          DescreveCamada(Pasta) + " não pode usar " + DescreveCamada(*Alvo));
            } else if (*Nivel < NivelWidgets() && CabecalhoWidgets(Nome, PastaQtWidgets)) {
                Viola(TTipoViolacao::Widgets, "Qt Widgets em " + DescreveCamada(Pasta) +
                                                  "; só a partir de " +
                                                  DescreveCamada(std::string(PastaWidgets)));
            }
        }
    }
    return Violacoes;
}

std::vector<TViolacao> VerificaCMake(const fs::path& Src) {
    const auto Arquivos = ArquivosCMake(Src);

    // Filled from every file before any check, so a target defined in a later file is still known.
    // If two files define the same name, the last one in sorted order wins.
    std::map<std::string, std::string> PastaDoAlvo; // kq_data -> data
    std::map<fs::path, std::vector<TComando>> ComandosDe;
    for (const auto& Arquivo : Arquivos) {
        ComandosDe[Arquivo] = ComandosCMake(LeArquivo(Arquivo));
        for (const auto& C : ComandosDe[Arquivo])
            if ((C.Nome == "add_library" || C.Nome == "add_executable") && !C.Argumentos.empty())
                PastaDoAlvo[C.Argumentos[0].Texto] = PastaDe(Src, Arquivo);
    }

    // Link-visibility keywords are skipped, not treated as target names.
    static const std::set<std::string> PalavrasChave = {"PUBLIC",       "PRIVATE",
                                                        "INTERFACE",    "LINK_PUBLIC",
                                                        "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES"};
    std::vector<TViolacao> Violacoes;
    for (const auto& Arquivo : Arquivos) {
        const std::string Pasta = PastaDe(Src, Arquivo);
        const auto Nivel = NivelDe(Pasta);
        if (!Nivel)
            continue; // VerificaPastas names it
        for (const auto& C : ComandosDe[Arquivo]) {
            if (C.Nome != "target_link_libraries" || C.Argumentos.empty())
                continue;
            const std::string& Alvo = C.Argumentos[0].Texto;
            for (size_t I = 1; I < C.Argumentos.size(); ++I) {
                const auto& A = C.Argumentos[I];
                if (PalavrasChave.contains(A.Texto))
                    continue;
                const std::string Onde = Exibe(Src, Arquivo) + ":" + std::to_string(A.Linha) +
                                         ": target_link_libraries(" + Alvo + " … " + A.Texto +
                                         "): ";
                // Any argument containing "Widgets" (for example, Qt6::Widgets) is flagged below
                // ui; the layer check below still runs for it.
                if (A.Texto.find("Widgets") != std::string::npos && *Nivel < NivelWidgets())
                    Violacoes.push_back({TTipoViolacao::Widgets, Arquivo, A.Linha,
                                         Onde + "Qt Widgets em " + DescreveCamada(Pasta) +
                                             "; só a partir de " +
                                             DescreveCamada(std::string(PastaWidgets))});
                const auto Dono = PastaDoAlvo.find(A.Texto);
                // External libraries, which are absent from the map, and the folder's own targets
                // are skipped.
                if (Dono == PastaDoAlvo.end() || Dono->second == Pasta)
                    continue;
                const auto NivelDono = NivelDe(Dono->second);
                // A target defined in a CMake file outside any table folder (for example,
                // src/CMakeLists.txt) has no level and is not reported.
                if (NivelDono && *NivelDono >= *Nivel)
                    Violacoes.push_back({TTipoViolacao::Camada, Arquivo, A.Linha,
                                         Onde + DescreveCamada(Pasta) + " não pode usar " +
                                             DescreveCamada(Dono->second)});
            }
        }
    }
    return Violacoes;
}

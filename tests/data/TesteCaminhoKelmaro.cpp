/*
 * Tests two path helpers. KelmaroPathDe picks the ERP folder from a PATH string split by the given
 * TSeparadores. SCONFFileNameDe chooses a sconf.xml beside the program over one in that folder.
 */
#include "data/CaminhoKelmaro.h"
#include "util/Excecao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The first entry that contains kelmaro, in any letter case, wins. When a folder is named exactly
// that, the result is cut right after it, so D:\Apps\Kelmaro\Bin gives D:\Apps\Kelmaro. When a
// name only contains it, the whole entry comes back ending in exactly one separator, so
// E:\kelmaro2 gives E:\kelmaro2\. Quotes, surrounding blanks and empty entries are ignored.
TEST(CaminhoKelmaro, FolderIsTheFirstKelmaroEntryCutAfterItsKelmaroFolder) {
    const struct {
        const char* Path;
        TSeparadores Sep;
        const char* Pasta;
    } Casos[] = {
        {"C:\\Windows;D:\\Apps\\Kelmaro\\Bin;E:\\kelmaro2", TSeparadores::Windows(),
         "D:\\Apps\\Kelmaro"},
        {"C:\\Windows;E:\\kelmaro2;D:\\Apps\\Kelmaro\\Bin", TSeparadores::Windows(),
         "E:\\kelmaro2\\"},
        {"E:\\kelmaro2\\", TSeparadores::Windows(), "E:\\kelmaro2\\"},
        {"C:\\KELMARO\\Bin\\Kelmaro\\x", TSeparadores::Windows(), "C:\\KELMARO"},
        // Folder names with blanks are kept whole.
        {"C:\\Windows;C:\\Program Files\\Kelmaro", TSeparadores::Windows(),
         "C:\\Program Files\\Kelmaro"},
        {"C:\\Windows; \"C:\\Program Files\\Kelmaro\\Bin\" ", TSeparadores::Windows(),
         "C:\\Program Files\\Kelmaro"},
        {"/usr/bin:/opt/Kelmaro/bin:/opt/kelmaro", TSeparadores::Unix(), "/opt/Kelmaro"},
        {"/usr/bin::/srv/erp kelmaro/bin", TSeparadores::Unix(), "/srv/erp kelmaro/bin/"},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(KelmaroPathDe(QString::fromUtf8(C.Path), C.Sep), QString::fromUtf8(C.Pasta))
            << C.Path;
}

TEST(CaminhoKelmaro, PathWithoutKelmaroRaises) {
    // An empty PATH and a PATH with no matching entry raise the same message.
    for (const char* Path : {"C:\\Windows;C:\\Tools", ""}) {
        try {
            KelmaroPathDe(QString::fromUtf8(Path), TSeparadores::Windows());
            ADD_FAILURE() << Path << ": no exception";
        } catch (const TExcecao& E) {
            EXPECT_EQ(
                E.Mensagem(),
                QStringLiteral("Não foi encontrado o caminho do Kelmaro no PATH do sistema."));
        }
    }
}

TEST(CaminhoKelmaro, SconfBesideTheProgramWinsOverTheErpFolder) {
    QTemporaryDir Base;
    const QString Path = QStringLiteral("C:\\Windows;D:\\Apps\\Kelmaro\\Bin;E:\\kelmaro2");
    // With no local file, the name is the folder found in PATH with \sconf.xml appended.
    EXPECT_EQ(SCONFFileNameDe(Base.path(), Path, TSeparadores::Windows()),
              QStringLiteral("D:\\Apps\\Kelmaro\\sconf.xml"));

    const QString Local = QDir(Base.path()).filePath(QStringLiteral("sconf.xml"));
    QFile(Local).open(QIODevice::WriteOnly);
    EXPECT_EQ(SCONFFileNameDe(Base.path(), Path, TSeparadores::Windows()), Local);
    EXPECT_EQ(SCONFFileNameDe(Base.path(), QString(), TSeparadores::Unix()), Local)
        << "PATH is not needed when the file is beside the program";
}

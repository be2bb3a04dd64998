/*
 * Creates an empty Firebird database by passing a CREATE DATABASE statement to the client
 * library's execute-immediate call, and reads a DDL script into its statements by dropping comment
 * lines and splitting the rest on semicolons.
 */
#include "CriaBanco.h"
#include "MensagemFirebird.h"

#include "util/Excecao.h"

#include <QFile>
#include <QTextStream>

#include <ibase.h>

namespace {

// Doubles each single quote so the value stays inside its SQL string literal; for example
// C:/a'b.fdb becomes C:/a''b.fdb.
QString Literal(QString Texto) {
    return Texto.replace(QLatin1Char('\''), QLatin1String("''"));
}

} // namespace

void TCriaBanco::CriaBancoVazio(const QString& Caminho, const QString& Usuario,
                                const QString& Senha) {
    ISC_STATUS_ARRAY Status{};
    isc_db_handle Banco = 0;
    isc_tr_handle Transacao = 0;
    const QByteArray Comando = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' "
                                              "PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                                   .arg(Literal(Caminho), Literal(Usuario), Literal(Senha))
                                   .toUtf8();
    // With both handles at zero, the CREATE DATABASE statement creates the file and attaches Banco
    // to it; 3 is the SQL dialect.
    if (isc_dsql_execute_immediate(Status, &Banco, &Transacao, 0, Comando.constData(), 3, nullptr))
        throw TExcecao(QStringLiteral("Não foi possível criar o banco %1: %2")
                           .arg(Caminho, MensagemFirebird(Status)));
    // Only detaches; the status of the detach is not checked.
    isc_detach_database(Status, &Banco);
}

QStringList TCriaBanco::ComandosDoScript(const QString& Arquivo) {
    QFile Script(Arquivo);
    if (!Script.open(QIODevice::ReadOnly | QIODevice::Text))
        throw TExcecao(QStringLiteral("Não foi possível ler %1.").arg(Arquivo));
    QString SemComentarios;
    QTextStream Entrada(&Script);
    while (!Entrada.atEnd()) {
        const QString Linha = Entrada.readLine();
        // Only whole lines whose trimmed text starts with "--" are dropped; a "--" after code on
        // the same line stays in the text.
        if (!Linha.trimmed().startsWith(QLatin1String("--")))
            SemComentarios += Linha + QLatin1Char('\n');
    }
    QStringList Comandos;
    // Each ';' ends a piece, and empty pieces, such as the text after the final ';', are skipped.
    for (const QString& Comando : SemComentarios.split(QLatin1Char(';')))
        if (!Comando.trimmed().isEmpty())
            Comandos << Comando.trimmed();
    return Comandos;
}

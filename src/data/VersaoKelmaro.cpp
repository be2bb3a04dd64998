/*
 * Compares the agent's version with the versions the ERP recorded. All pieces are parsed first, so
 * missing or non-numeric pieces raise EConversao before any dialog is shown. An old agent is then
 * asked to confirm. A release piece that differs is always refused with a warning.
 * TDMDados::VerificaVersaoKELMARO_R supplies the running executable's file version.
 */
#include "VersaoKelmaro.h"

#include "DMDados.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"
#include "util/Utilidades.h"
#include "util/VersaoArquivo.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdint>

namespace {

// Piece Indice of a version text, as the ERP's own check reads it: a whole number
// kept in 16 bits.
std::uint16_t Parte(const QString& Versao, const QStringList& Partes, qsizetype Indice) {
    if (Indice >= Partes.size())
        throw EConversao(
            QStringLiteral("A versão '%1' não tem a parte %2.").arg(Versao).arg(Indice + 1));
    bool Ok = false;
    // Trimmed, so " 3" is read as 3.
    const int Valor = Partes.at(Indice).trimmed().toInt(&Ok);
    if (!Ok)
        throw EConversao(
            QStringLiteral("'%1' não é um valor inteiro válido.").arg(Partes.at(Indice)));
    return static_cast<std::uint16_t>(Valor);
}

} // namespace

void VerificaVersaoKelmaro(const QString& VersaoExe, const QString& NumVerExeR,
                           const QString& NumVerBdR) {
    const QStringList Exe = DivideTexto(VersaoExe, u'.');
    const QStringList ExeR = DivideTexto(NumVerExeR, u'.');
    const QStringList Bd = DivideTexto(NumVerBdR, u'.');
    const std::uint16_t E0 = Parte(VersaoExe, Exe, 0);
    const std::uint16_t E1 = Parte(VersaoExe, Exe, 1);
    const std::uint16_t E2 = Parte(VersaoExe, Exe, 2);
    // The fourth piece, and every piece of NumVerExeR below, is only checked to be a whole number;
    // their values are not used.
    Parte(VersaoExe, Exe, 3);
    for (qsizetype I = 0; I < 4; ++I)
        Parte(NumVerExeR, ExeR, I);
    const std::uint16_t B0 = Parte(NumVerBdR, Bd, 0);
    const std::uint16_t B1 = Parte(NumVerBdR, Bd, 1);
    const std::uint16_t B2 = Parte(NumVerBdR, Bd, 2);

    if (E0 < B0 || (E2 != 0 && E1 < B1) || (E2 != 0 && B2 > E2)) {
        if (!TDialogos::Confirma(
                QStringLiteral("** VERSÃO ANTIGA - KelQuorvanta! **\r"
                               "Detectado executável que poderá operar de maneira instável.\r"
                               "Deseja continuar mesmo assim?")))
            throw EEncerramentoPedido(QStringLiteral(
                "Versão antiga do KelQuorvanta: o uso com este banco de dados não foi "
                "confirmado."));
    }
    // With equal releases the check ends here, even after the user confirmed an old agent.
    if (B2 == E2)
        return;
    // The executable's version cut to the length of the database's.
    const QString Prefixo = CopiaInicio(VersaoExe, int(NumVerBdR.size()));
    // A database release behind the agent's points to the script run; one ahead means the
    // executable is old.
    const QString Motivo =
        B2 < E2 ? QStringLiteral("Verifique se o KEL_SCRIPT foi executado até a versão ") + Prefixo
                : QStringLiteral(
                      "Versão antiga do executável INCOMPATIVEL com versão atual do Banco de "
                      "Dados!");
    TDialogos::Aviso(Motivo + QStringLiteral("\rVersão BD  : ") + NumVerBdR +
                     QStringLiteral("\rVersão Exe: ") + Prefixo);
    throw EEncerramentoPedido(Motivo);
}

void TDMDados::VerificaVersaoKELMARO_R() {
    // The program's own file version, against the two versions the ERP recorded.
    VerificaVersaoKelmaro(GetVersaoArquivo(QCoreApplication::applicationFilePath()), NumVerExeR(),
                          NumVerBdR());
}

/*
 * Promotions download routine. Each source row is one store in one state, and the engine GETs that
 * list without a body. AtualizarStatus then reads the first page of the list answer. For each
 * supported promotion it asks the detail endpoint for the per-ticket limit, reusing the same
 * request. It then passes the filled TDadosPromocao to ImportaPromocao, together with the worker's
 * statements and warning list.
 */
#include "Promocoes.h"

#include "data/Conexao.h"
#include "data/Query.h"
#include "rest/ErroRest.h"
#include "rest/RestRequest.h"
#include "rest/RestResponse.h"
#include "util/Excecao.h"

// Both halves filter on the same &COD_LOJA macro, giving two rows per store. The literal DES_TIPO
// becomes the list's estado and decides whether promotions count as accepted.
const QString TPromocoes::KSqlPromocoes = QStringLiteral(
    "SELECT TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, "
    "TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA, TAB_LOJA.COD_LOJA, "
    "TAB_PARAMETRO_LOJA.TIPO_ORDEM_PROMOCAO, 'rechazada' AS DES_TIPO FROM TAB_LOJA INNER "
    "JOIN TAB_PARAMETRO_LOJA ON TAB_LOJA.COD_LOJA = TAB_PARAMETRO_LOJA.COD_LOJA WHERE "
    "TAB_LOJA.COD_LOJA &COD_LOJA UNION ALL SELECT "
    "TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA, "
    "TAB_LOJA.COD_LOJA, TAB_PARAMETRO_LOJA.TIPO_ORDEM_PROMOCAO, 'aceptada' AS DES_TIPO "
    "FROM TAB_LOJA INNER JOIN TAB_PARAMETRO_LOJA ON TAB_LOJA.COD_LOJA = "
    "TAB_PARAMETRO_LOJA.COD_LOJA WHERE TAB_LOJA.COD_LOJA &COD_LOJA");

TListaQry<TQrysPromocao> TPromocoes::NovaListaQry() {
    // Each worker's statement set is created on its own connection, using the dialect of that
    // connection's database kind.
    return TListaQry<TQrysPromocao>([](TConexao& Cnx) { return TQrysPromocao::Cria(Cnx); });
}

void TPromocoes::Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos) {
    SetClientBasePromocoes();
    IniciaEnvio(NumThreads, NumRegistros, Qry, std::move(ProcApos));
}

void TPromocoes::SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx) {
    DefineLista(Req, Qry.Texto(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")),
                Qry.Texto(Idx, QStringLiteral("COD_LOJA_QUORVANTA")),
                Qry.Texto(Idx, QStringLiteral("DES_TIPO")));
}

void TPromocoes::DefineLista(TRestRequest& Req, const QString& Empresa, const QString& Loja,
                             const QString& Estado) {
    // The state is sent as a query-string segment of the resource, filled like the path segments.
    Req.SetResource(
        QStringLiteral("minoristas/{minoId}/locales/{idLocal}/promociones?estado={estado}"));
    Req.SetUrlSegment(QStringLiteral("minoId"), Empresa);
    Req.SetUrlSegment(QStringLiteral("idLocal"), Loja);
    Req.SetUrlSegment(QStringLiteral("estado"), Estado);
    Req.SetMethod(TRestMetodo::rmGET);
}

QString TPromocoes::GetJSON(const TQuery&, int, int) {
    // The list request is a GET and carries no body.
    return QString();
}

namespace {

// The promotion's per-ticket limit; a request without an answer is tried again.
qint64 LimitePorCupom(TRestRequest& Req, qint64 Id) {
    // Only idPromo is set here; minoId and idLocal keep the values DefineLista gave for the list
    // request.
    Req.SetUrlSegment(QStringLiteral("idPromo"), QString::number(Id));
    for (int Tentativa = 1;; ++Tentativa) {
        try {
            // The body is cleared and set again on every attempt, so a retry does not stack a
            // second empty body.
            Req.ClearBody();
            Req.AddBody(QString(), QStringLiteral("application/json"));
            Req.Execute();
            break;
        } catch (const ERestCancelado&) {
            throw;
        } catch (const ERestTransporte&) {
            if (Tentativa >= TPromocoes::TentativasDetalhe || TProcesso::Abortado.load())
                throw;
        }
    }
    // The limit is read from the request's own response; a missing or non-integer limit raises and
    // ends the store's list.
    return LimiteDoDetalhe(Req.Resposta().Content());
}

} // namespace

void TPromocoes::AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                 const QString&, TRestRequest& Request, TRestResponse& Response,
                                 bool EnvioSucesso) {
    // A failed list request imports nothing for this store and state.
    if (!EnvioSucesso)
        return;
    // The detail requests below reuse the response: the list is copied first. Only
    // the first page the service gives is read.
    const QJsonArray Resultados = PromocoesDaLista(Response.Content());
    const bool Aceita = Qry.Texto(Idx, QStringLiteral("DES_TIPO")) == u"aceptada";
    // The resource switches to the detail path only after the list is copied, because each detail
    // request overwrites the response content.
    Request.SetResource(QStringLiteral(
        "minoristas/{minoId}/locales/{idLocal}/promociones/{idPromo}/promocionesXTicket"));
    Request.SetMethod(TRestMetodo::rmGET);

    TQrysPromocao& Qrys = ListaQry().Get(NumThread, Cnx);
    QStringList& Avisos = TProcesso::Threads().at(static_cast<size_t>(NumThread))->Avisos;
    for (int Posicao = 0; Posicao < Resultados.size(); ++Posicao) {
        TDadosPromocao D = LePromocao(Resultados.at(Posicao).toObject());
        // Unsupported kinds are skipped before any detail request, so they cost no round trip.
        if (!TipoPromocaoSuportado(D.Tipo))
            continue;
        // Any exception from the limit or the import ends the loop; promotions imported earlier
        // stay written.
        D.Limite = LimitePorCupom(Request, D.Id);
        D.Aceita = Aceita;
        D.CodLoja = int(Qry.Inteiro(Idx, QStringLiteral("COD_LOJA")));
        D.TipoOrdemPromocao = int(Qry.Inteiro(Idx, QStringLiteral("TIPO_ORDEM_PROMOCAO")));
        D.NumThread = NumThread;
        // The position in the list is kept so that warnings can point at the promotion they
        // concern.
        D.Posicao = Posicao;
        ImportaPromocao(Qrys, D, Avisos);
    }
}

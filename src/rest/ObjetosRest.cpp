/*
 * Keeps a pool of REST request and response objects on the shared client behind one mutex. It
 * holds eight fixed pairs, each request bound to its response and all made together on first use,
 * plus extra objects made on demand. GetRESTRequestObj and GetRESTResponseObj take indexes 0 to 7.
 * Req and Resp take 1 to 8 for the same pairs and raise outside that range. Any other index gives
 * a new unbound extra object, which stays alive until LiberaObjetoREST or LimpaObjetosREST frees
 * it.
 */
#include "ObjetosRest.h"

#include "RestClient.h"
#include "RestRequest.h"
#include "RestResponse.h"
#include "util/Excecao.h"
#include "util/CicloVida.h"

#include <QString>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int NumObjetosFixos = 8;

struct TObjetosRest {
    std::mutex Mutex;
    std::array<std::unique_ptr<TRestRequest>, NumObjetosFixos> Requests;
    std::array<std::unique_ptr<TRestResponse>, NumObjetosFixos> Responses;
    std::vector<std::unique_ptr<TRestRequest>> RequestsExtras;
    std::vector<std::unique_ptr<TRestResponse>> ResponsesExtras;

    // The fixed pairs are made together on first use so that every request is bound
    // to its response before any worker sees it.
    void CriaFixos() {
        if (Requests[0])
            return;
        // The guard above lets this run only once, so the clean-up is registered once.
        TCicloVida::AoFinalizar(QStringLiteral("ObjetosRest"), &LimpaObjetosREST);
        for (int I = 0; I < NumObjetosFixos; ++I) {
            Responses[I] = std::make_unique<TRestResponse>();
            Requests[I] = std::make_unique<TRestRequest>(&RcliPrincipal());
            Requests[I]->SetResponse(Responses[I].get());
        }
    }
};

TObjetosRest& Objetos() {
    static TObjetosRest Instancia;
    return Instancia;
}

void ValidaNumero(int Numero) {
    if (Numero < 1 || Numero > NumObjetosFixos)
        throw TExcecao(QStringLiteral("Objeto REST inexistente: %1.").arg(Numero));
}

template <typename T> void Remove(std::vector<std::unique_ptr<T>>& Lista, T* Objeto) {
    std::erase_if(Lista, [Objeto](const auto& Item) { return Item.get() == Objeto; });
}

} // namespace

TRestRequest* GetRESTRequestObj(int Idx) {
    auto& O = Objetos();
    std::lock_guard L(O.Mutex);
    if (Idx >= 0 && Idx < NumObjetosFixos) {
        O.CriaFixos();
        // Each call sets the fixed request back to POST.
        O.Requests[Idx]->SetMethod(TRestMetodo::rmPOST);
        return O.Requests[Idx].get();
    }
    // Negative indexes also count as outside the fixed range.
    O.RequestsExtras.push_back(std::make_unique<TRestRequest>(&RcliPrincipal()));
    return O.RequestsExtras.back().get();
}

TRestResponse* GetRESTResponseObj(int Idx) {
    auto& O = Objetos();
    std::lock_guard L(O.Mutex);
    if (Idx >= 0 && Idx < NumObjetosFixos) {
        O.CriaFixos();
        return O.Responses[Idx].get();
    }
    O.ResponsesExtras.push_back(std::make_unique<TRestResponse>());
    return O.ResponsesExtras.back().get();
}

TRestRequest& Req(int Numero) {
    ValidaNumero(Numero);
    auto& O = Objetos();
    std::lock_guard L(O.Mutex);
    O.CriaFixos();
    return *O.Requests[Numero - 1];
}

TRestResponse& Resp(int Numero) {
    ValidaNumero(Numero);
    auto& O = Objetos();
    std::lock_guard L(O.Mutex);
    O.CriaFixos();
    return *O.Responses[Numero - 1];
}

// A pointer that is not in the list, such as a fixed object or one already freed, removes nothing.
void LiberaObjetoREST(TRestRequest* Request) {
    auto& O = Objetos();
    std::lock_guard L(O.Mutex);
    Remove(O.RequestsExtras, Request);
}

void LiberaObjetoREST(TRestResponse* Response) {
    auto& O = Objetos();
    std::lock_guard L(O.Mutex);
    Remove(O.ResponsesExtras, Response);
}

void LimpaObjetosREST() {
    auto& O = Objetos();
    std::lock_guard L(O.Mutex);
    // Only the extra objects are freed; the fixed pairs stay.
    O.RequestsExtras.clear();
    O.ResponsesExtras.clear();
}

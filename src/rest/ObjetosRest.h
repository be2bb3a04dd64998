#pragma once

class TRestRequest;
class TRestResponse;

// The workers' REST objects. Worker numbers 0 to 7 get the program's fixed objects
// Req1...Req8 and Resp1...Resp8 (each request bound to its response and to the
// shared client RcliPrincipal); a higher number gets a new request, unbound, and a
// new response, which the caller binds and later hands back to LiberaObjetoREST.
// Each worker uses only its own pair, so no lock is held while requests execute.

// The request of worker Idx, its method set back to POST.
TRestRequest* GetRESTRequestObj(int Idx);
// The response of worker Idx.
TRestResponse* GetRESTResponseObj(int Idx);

// Req1...Req8 and Resp1...Resp8 by their number (1 to 8).
TRestRequest& Req(int Numero);
TRestResponse& Resp(int Numero);

// Frees an object made for a worker number beyond the fixed ones; the fixed
// objects and unknown pointers are left alone.
void LiberaObjetoREST(TRestRequest* Request);
void LiberaObjetoREST(TRestResponse* Response);

// Frees every object made beyond the fixed ones (program end, tests).
void LimpaObjetosREST();

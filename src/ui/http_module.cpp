// The web client of the program as a module of its own, loaded on the first web
// request (see lazy_http_client.h), so that libcurl and the TLS and protocol
// libraries it pulls in are not loaded at every start.
#include "core/platform/curl_http_client.h"

extern "C" qm::HttpClient* qm_new_http_client() { return new qm::CurlHttpClient(); }

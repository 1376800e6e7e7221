#pragma once

#include "kelvora_export.h"

#include "services/api/http_transport.h"

#include <QCoroTask>

namespace kelvora {

// The way every request leaves the program. The transport comes from the network module,
// loaded on the first request (so the network libraries stay out of the start-up before the
// first frame) and kept for the rest of the run, so no awaited exchange can outlive it.
class KELVORA_CORE_EXPORT NetworkAccess {
public:
    // Sends `request` and waits for the complete answer. When its deadline passes the request
    // is aborted and TimeoutError is raised; a failure before any HTTP status arrives, or of
    // the transfer, raises NetworkError (also when the network module cannot be loaded).
    // Answers of any status are returned. Every redirect target must meet the address rule
    // (https, or http to this machine), a request with an Authorization header follows no
    // redirect to another origin, and a body past the request's size limit (the answer limit
    // of the settings when it names none) raises FormatError.
    static QCoro::Task<RawResponse> send(HttpRequest request);
    // A GET streamed to `sink`, with the same errors (a stall raises TimeoutError). Returns
    // the answer's outcome: its status and Content-Type, and a refusal's body.
    static QCoro::Task<HttpOutcome> download(HttpRequest request, HttpDownloadSink sink);
    // Closes idle connections (tests that restart a server on the same port).
    static void clearConnectionCache();
};

} // namespace kelvora

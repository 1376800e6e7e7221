#pragma once

#include "services/api/raw_response.h"

#include <QCoroTask>
#include <QNetworkRequest>
#include <chrono>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;

// The one network manager of the process and the way every request is sent through it.
// The manager keeps no cookies and no credentials, follows redirects only within the scheme
// of the request (a redirect to another scheme is a NetworkError), and never ignores TLS
// errors. It lives until the process
// ends, so no awaited reply can outlive it.
class NetworkAccess {
public:
    static QNetworkAccessManager &manager();

    // Sends `method` with `body` (none: no body) and waits for the complete answer, the last
    // byte of the body included. `deadline` bounds the whole exchange (none: no limit); when it
    // passes the request is aborted and TimeoutError is raised. A failure before any HTTP
    // status arrives raises NetworkError. Answers of any status are returned.
    static QCoro::Task<RawResponse> send(QNetworkRequest request, QByteArray method,
                                         std::optional<QByteArray> body,
                                         std::optional<std::chrono::milliseconds> deadline);
    // The same for a multipart body; the request takes ownership of `multiPart`.
    static QCoro::Task<RawResponse> send(QNetworkRequest request, QByteArray method,
                                         QHttpMultiPart *multiPart,
                                         std::optional<std::chrono::milliseconds> deadline);
};

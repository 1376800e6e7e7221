#pragma once

#include "kelvora_export.h"

#include "services/api/raw_response.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QIODevice;

namespace kelvora {

// The HTTP exchange as the library describes it to the network module. The module (built
// from network/, loaded on the first request) is the only code that links the network stack,
// so this header holds nothing but plain records and one interface with inline members.

// Request headers in the order they are sent.
using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body: its headers and its bytes, or a device that is read
// while the body is sent (a file is never held in memory as a whole).
struct KELVORA_CORE_EXPORT HttpFormPart {
    HttpHeaders headers;
    QByteArray body;
    std::shared_ptr<QIODevice> device; // when set, read instead of `body`; open for reading
};

// Which redirects are followed. Any other redirect ends the exchange as a network failure.
enum class HttpRedirects {
    sameScheme, // only to a target with the scheme of the request
    noLessSafe, // https never to http (Qt's no-less-safe rule)
    sameOrigin, // only to the scheme, host and port of the request (requests with a token)
};

struct KELVORA_CORE_EXPORT HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    HttpHeaders headers;
    std::optional<QByteArray> body;                    // none: no body
    std::optional<QList<HttpFormPart>> form;           // a multipart form instead of `body`
    std::optional<std::chrono::milliseconds> deadline; // on the whole exchange; none: no limit
    HttpRedirects redirects = HttpRedirects::sameScheme;
    // Every redirect target must pass this check as well (when set).
    std::function<bool(const QUrl &target)> redirectTargetAccepted;
    // The most body bytes taken, checked against Content-Length and while reading (for a
    // download see HttpDownloadSink::maxBytes); none: no limit.
    std::optional<qint64> maxBodyBytes;
};

// How an exchange ended: an answer of any status, or a failure with its whole error text.
struct KELVORA_CORE_EXPORT HttpOutcome {
    enum class Kind { answer, timeout, networkFailure, tooLarge };
    Kind kind = Kind::answer;
    QString failure;      // for timeout, networkFailure and tooLarge
    RawResponse response; // for answer (a download: the refusal's body only, see below)
    QString contentType;  // the answer's Content-Type header
};

// Where a download's body goes. A success body (2xx) is handed to `write` in chunks of at most
// `chunkBytes` as it arrives, never buffered whole; any other answer's body is kept, up to
// `errorBodyLimit` bytes, in the outcome. No byte for `stallTimeout` ends it as a timeout, and
// so does a transfer still going at `deadline`. A success body announced or grown past
// `maxBytes` ends it as too large (the bytes handed on so far are to be thrown away).
struct KELVORA_CORE_EXPORT HttpDownloadSink {
    std::function<void(const QByteArray &chunk)> write;
    qint64 chunkBytes = 64 * 1024;
    qint64 errorBodyLimit = 64 * 1024;
    std::chrono::milliseconds stallTimeout{20000};
    std::optional<std::chrono::milliseconds> deadline; // none: no limit on the whole transfer
    std::optional<qint64> maxBytes;                    // none: no limit
};

// Implemented by the network module. Cookies are never kept or sent, authentication is never
// answered from a cache, nothing is cached, and TLS errors are never ignored.
class KELVORA_CORE_EXPORT HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Sends the request and waits for the complete answer, the last byte of the body included.
    virtual QCoro::Task<HttpOutcome> send(HttpRequest request) = 0;
    // A GET whose body is streamed to `sink` (the request's deadline is not used).
    virtual QCoro::Task<HttpOutcome> download(HttpRequest request, HttpDownloadSink sink) = 0;
    // Closes idle connections: the next request connects anew.
    virtual void clearConnectionCache() = 0;
};

// The module's one entry point: a new transport, owned by the caller.
using HttpTransportFactory = HttpTransport *(*)();
inline constexpr const char *httpTransportFactoryName = "kelvoraCreateHttpTransport";

} // namespace kelvora

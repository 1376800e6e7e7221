#pragma once

#include "kelvora_export.h"

#include "services/StorageServices/user_storage_service.h"
#include "services/api/http_transport.h"
#include "services/api/raw_response.h"
#include "utils/api_errors.h"
#include "utils/json_read.h"
#include "utils/off_thread.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kelvora {

// A query value: one text, or a list of texts (the key is repeated once per item).
struct KELVORA_CORE_EXPORT QueryValue {
    QueryValue(const QString &value) : values{value} {}
    QueryValue(const char *value) : values{QString::fromUtf8(value)} {}
    QueryValue(QStringList list) : values(std::move(list)) {}
    QStringList values;
};

// Query parameters in the order they are sent.
using QueryParameters = QList<std::pair<QString, QueryValue>>;

// Named options of the requests (designated initializers: {.includeAuth = false}).
struct KELVORA_CORE_EXPORT ApiGetOptions {
    QueryParameters queryParameters;
    bool includeAuth = true;
    std::optional<QString> accessToken;
};
struct KELVORA_CORE_EXPORT ApiPostOptions {
    std::optional<QString> body; // a JSON text
    QueryParameters queryParameters;
    bool includeAuth = true;
    std::optional<int> timeoutSeconds = 20; // none: no deadline
};
struct KELVORA_CORE_EXPORT ApiMultipartOptions {
    QueryParameters queryParameters;
    bool includeAuth = true;
    std::optional<int> timeoutSeconds; // none: no deadline (uploads can be long)
};

// The base of every service: builds URIs on the configured server base URL, sends JSON
// requests with the bearer token and a deadline, ends the session on a 401 answer to an
// authenticated request, and reads the server's envelope {"isSuccess", "data", "message"}.
class KELVORA_CORE_EXPORT ApiServiceBase {
public:
    using GetOptions = ApiGetOptions;
    using PostOptions = ApiPostOptions;
    using MultipartOptions = ApiMultipartOptions;

    ApiServiceBase() = default;
    virtual ~ApiServiceBase() = default;

    // Base URL + path as one text; a non-empty `queryParameters` replaces the query. Raises
    // StateError when the result is not https (plain http only for a loopback host).
    QUrl buildUri(const QString &path, const QueryParameters &queryParameters = {}) const;
    // Accept and Content-Type JSON; with `includeAuth`, "Authorization: Bearer <token>" for
    // `accessToken` or else the stored user's token, when it is not blank.
    QCoro::Task<HttpHeaders> buildHeaders(bool includeAuth = true,
                                          std::optional<QString> accessToken = std::nullopt) const;

    QCoro::Task<RawResponse> getResponse(QString path, GetOptions options = {});
    QCoro::Task<RawResponse> postResponse(QString path, PostOptions options = {});
    QCoro::Task<RawResponse> putResponse(QString path, QString body);
    QCoro::Task<RawResponse> deleteResponse(QString path);
    // POST of a multipart form (file uploads) made of `parts`.
    QCoro::Task<RawResponse> postMultipart(QString path, QList<HttpFormPart> parts,
                                           MultipartOptions options = {});

    static QString defaultApiErrorMessage() { return QStringLiteral("پاسخ معتبر نیست"); }
    static QString defaultServerErrorMessage() { return QStringLiteral("خطا در ارتباط با سرور"); }

    // The "data" member of the envelope handed to `parser` (a null Json when absent), or a
    // StateError carrying the server's message or `defaultErrorMessage`. A non-empty body
    // that is not JSON raises FormatError whatever the status.
    template <typename Parser>
    static auto readApiData(const RawResponse &response, Parser &&parser,
                            const QString &defaultErrorMessage = defaultApiErrorMessage())
        -> std::invoke_result_t<Parser, const Json &> {
        const Json data = _envelopeData(response, defaultErrorMessage);
        return std::forward<Parser>(parser)(data);
    }
    // readApiData for an answer that may be large: a body over OffThread::threshold is decoded
    // and handed to `parser` on a pool thread, so the interface thread never waits for it;
    // smaller ones are read at once. The same rules and errors either way. `parser` must be
    // safe to run on another thread (a record reader is: it only reads the JSON it is given)
    // and is copied there with the answer.
    template <typename Parser>
    static auto readApiDataAsync(RawResponse response, Parser parser,
                                 QString defaultErrorMessage = defaultApiErrorMessage())
        -> QCoro::Task<std::decay_t<std::invoke_result_t<Parser &, const Json &>>> {
        if (response.bytes.size() <= OffThread::threshold)
            co_return readApiData(response, parser, defaultErrorMessage);
        auto read = [response = std::move(response), parser = std::move(parser),
                     defaultErrorMessage]() mutable {
            Json data = _envelopeData(response, defaultErrorMessage);
            auto result = parser(std::as_const(data));
            // Freeing a large document takes a good share of the time its reading took:
            // another pool thread frees it while the records go back.
            QThreadPool::globalInstance()->start(
                [document = std::make_shared<Json>(std::move(data))] {});
            return result;
        };
        co_return co_await OffThread::run(std::move(read));
    }
    // The server's "message", trimmed, when present and not blank; else `fallback`.
    static QString getServerErrorMessage(const RawResponse &response,
                                         const QString &fallback = defaultServerErrorMessage());
    // The body as a JSON object; none when the body is empty or its root is not an object.
    // Raises FormatError when the body is not JSON.
    static std::optional<Json> decodeMap(const RawResponse &response);

    // Replaces every deadline of this class (tests of time-outs use a short one); none
    // restores the real ones.
    static void setDeadlineOverrideForTesting(std::optional<std::chrono::milliseconds> deadline);

protected:
    UserStorageService _storage;

private:
    static Json _envelopeData(const RawResponse &response, const QString &defaultErrorMessage);
    QCoro::Task<RawResponse> _send(QByteArray method, QString path, QueryParameters queryParameters,
                                   std::optional<QByteArray> body,
                                   std::optional<QList<HttpFormPart>> form, bool includeAuth,
                                   std::optional<QString> accessToken,
                                   std::optional<int> timeoutSeconds);
    // Static: it runs after the answer arrived, when the owner of the service may be gone.
    static QCoro::Task<> _handleAuthFailureIfNeeded(const RawResponse &response, bool includeAuth);
};

} // namespace kelvora

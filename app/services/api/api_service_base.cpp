/*
 * Turns a service's call into one HTTP request, and its answer into data or an error. The request
 * methods all end in _send, which builds the URI, then the headers, sends, and deals with a 401
 * before the caller sees the answer. _send returns an answer whatever its status; it becomes an
 * error when _envelopeData checks the status and the envelope. The deadline override is shared by
 * every service in the process.
 */
#include "services/api/api_service_base.h"

#include "features/remote/remote_app_config.h"
#include "services/api/network_access.h"
#include "services/auth_session_service.h"
#include "utils/diagnostics.h"
#include "utils/server_address.h"

namespace kelvora {

namespace {

std::optional<std::chrono::milliseconds> deadlineOverride;

// Escapes the separators too: "a&b=c" becomes "a%26b%3Dc" and stays one value instead of starting
// a second pair.
QString percentEncoded(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString logPreview(const QString &body) {
    // Masked before the cut: a token that crosses character 400 would otherwise reach maskTokens
    // only in part.
    return Diagnostics::maskTokens(body).left(400);
}

} // namespace

void ApiServiceBase::setDeadlineOverrideForTesting(
    std::optional<std::chrono::milliseconds> deadline) {
    deadlineOverride = deadline;
}

QUrl ApiServiceBase::buildUri(const QString &path, const QueryParameters &queryParameters) const {
    const QString base = RemoteAppConfig::instance().baseUrl;
    QUrl uri(base + path);
    if (!queryParameters.isEmpty()) {
        QStringList pairs;
        for (const auto &[key, value] : queryParameters)
            for (const QString &item : value.values)
                pairs.append(percentEncoded(key) + u'=' + percentEncoded(item));
        // The pairs are already encoded; StrictMode takes their %26 as it stands, where
        // DecodedMode would escape the percent sign again.
        uri.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    }
    qCDebug(lcApp).noquote() << "base: " + base;
    qCDebug(lcApp).noquote() << "uri: " + uri.toString();
    // _send calls this before it reads the token, so a refused address raises here with nothing
    // sent.
    if (!ServerAddress::isAccepted(uri))
        throw StateError(QStringLiteral("آدرس سرور امن نیست؛ فقط آدرس https پذیرفته "
                                        "می‌شود: ") +
                         (base.isEmpty() ? QStringLiteral("(خالی)") : base));
    return uri;
}

QCoro::Task<HttpHeaders> ApiServiceBase::buildHeaders(bool includeAuth,
                                                      std::optional<QString> accessToken) const {
    HttpHeaders headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    if (includeAuth) {
        // A given accessToken, even a blank one, keeps the stored user from being read; a blank
        // one then leaves the Authorization header out.
        std::optional<QString> token = accessToken;
        if (!token) {
            if (std::optional<UserInfoModel> user = co_await _storage.getUser())
                token = user->token;
        }
        if (token && !token->trimmed().isEmpty())
            headers.append({"Authorization", "Bearer " + token->trimmed().toUtf8()});
    }
    co_return headers;
}

QCoro::Task<RawResponse> ApiServiceBase::getResponse(QString path, GetOptions options) {
    co_return co_await _send("GET", path, options.queryParameters, std::nullopt, std::nullopt,
                             options.includeAuth, options.accessToken, 20);
}

QCoro::Task<RawResponse> ApiServiceBase::postResponse(QString path, PostOptions options) {
    // No body becomes an empty one, not none: request.body is still set, with zero bytes.
    const QByteArray body = options.body ? options.body->toUtf8() : QByteArray();
    co_return co_await _send("POST", path, options.queryParameters, body, std::nullopt,
                             options.includeAuth, std::nullopt, options.timeoutSeconds);
}

QCoro::Task<RawResponse> ApiServiceBase::putResponse(QString path, QString body) {
    co_return co_await _send("PUT", path, {}, body.toUtf8(), std::nullopt, true, std::nullopt, 20);
}

QCoro::Task<RawResponse> ApiServiceBase::deleteResponse(QString path) {
    co_return co_await _send("DELETE", path, {}, std::nullopt, std::nullopt, true, std::nullopt,
                             20);
}

QCoro::Task<RawResponse> ApiServiceBase::postMultipart(QString path, QList<HttpFormPart> parts,
                                                       MultipartOptions options) {
    co_return co_await _send("POST", path, options.queryParameters, std::nullopt, std::move(parts),
                             options.includeAuth, std::nullopt, options.timeoutSeconds);
}

// The arguments are taken by value because they are used after suspension points, when a reference
// to a caller's temporary could dangle.
QCoro::Task<RawResponse> ApiServiceBase::_send(QByteArray method, QString path,
                                               QueryParameters queryParameters,
                                               std::optional<QByteArray> body,
                                               std::optional<QList<HttpFormPart>> form,
                                               bool includeAuth, std::optional<QString> accessToken,
                                               std::optional<int> timeoutSeconds) {
    const QUrl uri = buildUri(path, queryParameters);
    const QString method16 = QString::fromLatin1(method);
    qCDebug(lcApp).noquote() << QStringLiteral("API %1 -> %2 (auth=%3, base=%4)")
                                    .arg(method16, uri.toString(),
                                         includeAuth ? QStringLiteral("true")
                                                     : QStringLiteral("false"),
                                         RemoteAppConfig::instance().baseUrl);

    HttpRequest request;
    request.url = uri;
    request.method = method;
    request.headers = co_await buildHeaders(includeAuth, accessToken);
    request.body = std::move(body);
    request.form = std::move(form); // the form sets its own Content-Type, with the boundary
    // The override replaces a timeout but does not add one: with no timeoutSeconds,
    // request.deadline keeps its default.
    if (timeoutSeconds)
        request.deadline =
            deadlineOverride ? *deadlineOverride : std::chrono::seconds(*timeoutSeconds);

    const RawResponse response = co_await NetworkAccess::send(std::move(request));

    // Awaited before returning: when the caller gets the 401, the stored user is already gone. The
    // answer still goes back to be read.
    co_await _handleAuthFailureIfNeeded(response, includeAuth);
    qCDebug(lcApp).noquote() << QStringLiteral("API %1 <- %2 %3 body=%4")
                                    .arg(method16)
                                    .arg(response.status)
                                    .arg(uri.toString(), logPreview(response.text));
    co_return response;
}

QCoro::Task<> ApiServiceBase::_handleAuthFailureIfNeeded(const RawResponse &response,
                                                         bool includeAuth) {
    // includeAuth decides, not whether a token was found: a request sent without an Authorization
    // header because none was stored still ends the session on a 401.
    if (!includeAuth || response.status != 401)
        co_return;
    // Cleared first, so code that reacts to expireSession and calls getUser finds none.
    co_await UserStorageService().clearUser();
    AuthSessionService::instance().expireSession();
}

std::optional<Json> ApiServiceBase::decodeMap(const RawResponse &response) {
    if (response.bytes.isEmpty())
        return std::nullopt;
    Json json = JsonRead::parse(response.bytes);
    if (!json.is_object())
        return std::nullopt;
    return json;
}

namespace {

// The trimmed "message" of an envelope, when present and not blank; else `fallback`.
QString messageOf(const std::optional<Json> &object, const QString &fallback) {
    if (object) {
        const QString message = JsonRead::textFormOrEmpty(*object, "message").trimmed();
        if (!message.isEmpty())
            return message;
    }
    return fallback;
}

} // namespace

QString ApiServiceBase::getServerErrorMessage(const RawResponse &response,
                                              const QString &fallback) {
    // decodeMap can raise here: a body such as an HTML page gives FormatError, not `fallback`.
    return messageOf(decodeMap(response), fallback);
}

Json ApiServiceBase::_envelopeData(const RawResponse &response,
                                   const QString &defaultErrorMessage) {
    std::optional<Json> object = decodeMap(response);
    // A 500 with an empty body raises defaultErrorMessage with status 500; a 204 with an empty
    // body passes this test and raises the same text below, with no status given.
    if (response.status < 200 || response.status > 299)
        throw StateError(messageOf(object, defaultErrorMessage), response.status);
    if (!object)
        throw StateError(defaultErrorMessage);
    // Only a boolean false refuses: with isSuccess absent, null or the text "false", the data is
    // used. {"isSuccess": false, "message": " x "} under status 200 raises "x".
    const Json *success = JsonRead::member(*object, "isSuccess");
    if (success && success->is_boolean() && !success->get<bool>())
        throw StateError(messageOf(object, defaultErrorMessage));
    // Taken out of the envelope, not copied: the envelope is not needed any more.
    const auto data = object->find("data");
    // A missing "data" gives a null Json. The move needs `object` to be non-const; from a const
    // one it would copy.
    return data == object->end() ? Json() : std::move(*data);
}

} // namespace kelvora

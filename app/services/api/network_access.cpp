#include "services/api/network_access.h"

#include "services/api/api_errors.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

// Requests stay independent: nothing a server sets is sent back on a later call.
class DiscardingCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QString durationText(std::chrono::milliseconds deadline) {
    const auto count = deadline.count();
    if (count % 1000 == 0)
        return QStringLiteral("%1 s").arg(count / 1000);
    return QStringLiteral("%1 ms").arg(count);
}

QNetworkRequest prepared(QNetworkRequest request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Never answer an authentication challenge from a cache, and never store one.
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

QCoro::Task<RawResponse> await(QNetworkReply *reply, QByteArray method,
                               std::optional<std::chrono::milliseconds> deadline) {
    const QString target = QString::fromLatin1(method) + u' ' + reply->url().toString();
    bool timedOut = false;
    bool redirectRefused = false;
    // Redirects are followed only within the scheme of the request (never https to http).
    const QString scheme = reply->url().scheme();
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, scheme, &redirectRefused](const QUrl &target) {
                         if (target.scheme() == scheme) {
                             Q_EMIT reply->redirectAllowed();
                             return;
                         }
                         redirectRefused = true;
                         reply->abort();
                     });
    QTimer timer;
    if (deadline) {
        // A deadline on the whole exchange: a transfer time-out would restart on every byte.
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, reply, [reply, &timedOut] {
            timedOut = true;
            reply->abort();
        });
        timer.start(*deadline);
    }
    if (!reply->isFinished())
        co_await reply;
    timer.stop();
    reply->deleteLater();

    if (timedOut)
        throw TimeoutError(QStringLiteral("TimeoutException after %1: %2 did not complete")
                               .arg(durationText(*deadline), target));
    if (redirectRefused)
        throw NetworkError(
            QStringLiteral("NetworkException: redirect to another scheme refused (%1)")
                .arg(target));
    // HTTP answers of any status are results; failures of the connection or the transfer
    // (also after the status line, when the body breaks off) are network errors. Qt reports
    // some statuses through the proxy and protocol error ranges (400 is
    // ProtocolInvalidOperationError, 407 ProxyAuthenticationRequiredError): with a status line
    // those are answers, not failures.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    const bool connectionFailure =
        error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
    const bool transportFailure = connectionFailure || error == QNetworkReply::ProtocolFailure;
    if (!status.isValid() || transportFailure)
        throw NetworkError(
            QStringLiteral("NetworkException: %1 (%2)").arg(reply->errorString(), target));
    RawResponse response;
    response.status = status.toInt();
    response.bytes = reply->readAll();
    response.text = QString::fromUtf8(response.bytes);
    co_return response;
}

} // namespace

QNetworkAccessManager &NetworkAccess::manager() {
    // Deliberately never destroyed: a reply awaited at shutdown must not see a dead manager.
    static QNetworkAccessManager *instance = [] {
        auto *manager = new QNetworkAccessManager();
        manager->setCookieJar(new DiscardingCookieJar(manager));
        manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        return manager;
    }();
    return *instance;
}

QCoro::Task<RawResponse> NetworkAccess::send(QNetworkRequest request, QByteArray method,
                                             std::optional<QByteArray> body,
                                             std::optional<std::chrono::milliseconds> deadline) {
    QNetworkReply *reply = body ? manager().sendCustomRequest(prepared(request), method, *body)
                                : manager().sendCustomRequest(prepared(request), method);
    co_return co_await await(reply, method, deadline);
}

QCoro::Task<RawResponse> NetworkAccess::send(QNetworkRequest request, QByteArray method,
                                             QHttpMultiPart *multiPart,
                                             std::optional<std::chrono::milliseconds> deadline) {
    QNetworkReply *reply = manager().sendCustomRequest(prepared(request), method, multiPart);
    multiPart->setParent(reply);
    co_return co_await await(reply, method, deadline);
}

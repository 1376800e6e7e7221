// The HTTP transport of the application, over Qt Network. The application loads this module on
// its first request (see NetworkAccess) and talks to it only through HttpTransport.
#include "services/api/http_transport.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>

namespace {

// Requests stay independent: nothing a server sets is sent back on a later call.
class DiscardingCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// Keeps the devices of a form's parts alive as long as the form that reads them.
class PartDevices : public QObject {
public:
    PartDevices(QList<std::shared_ptr<QIODevice>> devices, QObject *parent)
        : QObject(parent), _devices(std::move(devices)) {}

private:
    QList<std::shared_ptr<QIODevice>> _devices;
};

QString durationText(std::chrono::milliseconds deadline) {
    const auto count = deadline.count();
    if (count % 1000 == 0)
        return QStringLiteral("%1 s").arg(count / 1000);
    return QStringLiteral("%1 ms").arg(count);
}

QNetworkRequest networkRequest(const HttpRequest &request) {
    QNetworkRequest prepared(request.url);
    for (const auto &[name, value] : request.headers) {
        // A multipart body carries its own Content-Type, with the boundary.
        if (request.form && name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            continue;
        prepared.setRawHeader(name, value);
    }
    prepared.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          request.redirects == HttpRedirects::sameScheme
                              ? QNetworkRequest::UserVerifiedRedirectPolicy
                              : QNetworkRequest::NoLessSafeRedirectPolicy);
    // Never answer an authentication challenge from a cache, and never store one.
    prepared.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    prepared.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                          QNetworkRequest::AlwaysNetwork);
    prepared.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return prepared;
}

QHttpMultiPart *multiPartOf(const QList<HttpFormPart> &parts) {
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QList<std::shared_ptr<QIODevice>> devices;
    for (const HttpFormPart &part : parts) {
        QHttpPart httpPart;
        for (const auto &[name, value] : part.headers)
            httpPart.setRawHeader(name, value);
        if (part.device) {
            httpPart.setBodyDevice(part.device.get());
            devices.append(part.device);
        } else {
            httpPart.setBody(part.body);
        }
        multiPart->append(httpPart);
    }
    new PartDevices(std::move(devices), multiPart);
    return multiPart;
}

HttpOutcome failure(HttpOutcome::Kind kind, QString text) {
    HttpOutcome outcome;
    outcome.kind = kind;
    outcome.failure = std::move(text);
    return outcome;
}

// HTTP answers of any status are results; failures of the connection or the transfer (also
// after the status line, when the body breaks off) are network errors. Qt reports some
// statuses through the proxy and protocol error ranges (400 is ProtocolInvalidOperationError,
// 407 ProxyAuthenticationRequiredError): with a status line those are answers, not failures.
bool isTransportFailure(QNetworkReply *reply) {
    const auto error = reply->error();
    const bool connectionFailure =
        error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
    return !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
           connectionFailure || error == QNetworkReply::ProtocolFailure;
}

class QtHttpTransport final : public HttpTransport {
public:
    QtHttpTransport() {
        _manager.setCookieJar(new DiscardingCookieJar(&_manager));
        _manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }

    QCoro::Task<HttpOutcome> send(HttpRequest request) override {
        const QNetworkRequest prepared = networkRequest(request);
        QNetworkReply *reply = nullptr;
        if (request.form) {
            QHttpMultiPart *multiPart = multiPartOf(*request.form);
            reply = _manager.sendCustomRequest(prepared, request.method, multiPart);
            multiPart->setParent(reply);
        } else if (request.body) {
            reply = _manager.sendCustomRequest(prepared, request.method, *request.body);
        } else {
            reply = _manager.sendCustomRequest(prepared, request.method);
        }
        co_return co_await awaitAnswer(reply, request.method, request.deadline, request.redirects);
    }

    QCoro::Task<HttpOutcome> download(HttpRequest request, HttpDownloadSink sink) override {
        QNetworkReply *reply = _manager.get(networkRequest(request));
        // Bounded buffering: the bytes wait in the socket until handed on below.
        reply->setReadBufferSize(4 * sink.chunkBytes);
        const QString target = request.url.toString();

        int status = 0;
        bool stalled = false;
        QByteArray errorBody;
        const auto drain = [&] {
            const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (code.isValid())
                status = code.toInt();
            const bool success = status >= 200 && status <= 299;
            while (reply->bytesAvailable() > 0) {
                const QByteArray chunk = reply->read(sink.chunkBytes);
                if (success)
                    sink.write(chunk);
                else if (errorBody.size() < sink.errorBodyLimit)
                    errorBody += chunk.left(sink.errorBodyLimit - errorBody.size());
            }
        };
        QTimer stallTimer;
        stallTimer.setSingleShot(true);
        stallTimer.setInterval(sink.stallTimeout);
        QObject::connect(&stallTimer, &QTimer::timeout, reply, [reply, &stalled] {
            stalled = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            stallTimer.start();
            drain();
        });
        stallTimer.start();
        if (!reply->isFinished())
            co_await reply;
        stallTimer.stop();
        drain();
        const bool transportFailure = isTransportFailure(reply);
        const QString errorString = reply->errorString();
        const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        reply->disconnect();
        reply->deleteLater();

        if (stalled)
            co_return failure(HttpOutcome::Kind::timeout,
                              QStringLiteral("TimeoutException: GET %1 stalled").arg(target));
        if (transportFailure)
            co_return failure(
                HttpOutcome::Kind::networkFailure,
                QStringLiteral("NetworkException: %1 (GET %2)").arg(errorString, target));
        HttpOutcome outcome;
        outcome.response.status = status;
        outcome.response.bytes = errorBody;
        outcome.response.text = QString::fromUtf8(errorBody);
        outcome.contentType = contentType;
        co_return outcome;
    }

    void clearConnectionCache() override { _manager.clearConnectionCache(); }

private:
    static QCoro::Task<HttpOutcome> awaitAnswer(QNetworkReply *reply, QByteArray method,
                                                std::optional<std::chrono::milliseconds> deadline,
                                                HttpRedirects redirects) {
        const QString target = QString::fromLatin1(method) + u' ' + reply->url().toString();
        bool timedOut = false;
        bool redirectRefused = false;
        if (redirects == HttpRedirects::sameScheme) {
            // Redirects are followed only within the scheme of the request.
            const QString scheme = reply->url().scheme();
            QObject::connect(reply, &QNetworkReply::redirected, reply,
                             [reply, scheme, &redirectRefused](const QUrl &to) {
                                 if (to.scheme() == scheme) {
                                     Q_EMIT reply->redirectAllowed();
                                     return;
                                 }
                                 redirectRefused = true;
                                 reply->abort();
                             });
        }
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
            co_return failure(HttpOutcome::Kind::timeout,
                              QStringLiteral("TimeoutException after %1: %2 did not complete")
                                  .arg(durationText(*deadline), target));
        if (redirectRefused)
            co_return failure(
                HttpOutcome::Kind::networkFailure,
                QStringLiteral("NetworkException: redirect to another scheme refused (%1)")
                    .arg(target));
        if (isTransportFailure(reply))
            co_return failure(
                HttpOutcome::Kind::networkFailure,
                QStringLiteral("NetworkException: %1 (%2)").arg(reply->errorString(), target));
        HttpOutcome outcome;
        outcome.response.status =
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.response.bytes = reply->readAll();
        outcome.response.text = QString::fromUtf8(outcome.response.bytes);
        outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        co_return outcome;
    }

    QNetworkAccessManager _manager;
};

} // namespace

extern "C" Q_DECL_EXPORT HttpTransport *kelvoraCreateHttpTransport() {
    return new QtHttpTransport;
}

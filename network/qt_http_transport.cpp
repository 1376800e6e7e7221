// The HTTP transport of the application, over Qt Network. The application loads this module on
// its first request (see NetworkAccess) and talks to it only through HttpTransport.
#include "services/api/http_transport.h"
#include "utils/off_thread.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>

using namespace kelvora;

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
    // Every redirect is checked by guardRedirects() before it is followed.
    prepared.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::UserVerifiedRedirectPolicy);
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

int defaultPort(const QUrl &url) {
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                           : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

// Why a redirect from the request's own address `from` to `to` is not followed; empty when it
// is.
QString redirectRefusal(HttpRedirects policy, const std::function<bool(const QUrl &)> &accepted,
                        const QUrl &from, const QUrl &to) {
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    const auto https = QLatin1String("https");
    switch (policy) {
    case HttpRedirects::sameScheme:
        if (toScheme != fromScheme)
            return QStringLiteral("redirect to another scheme refused");
        break;
    case HttpRedirects::noLessSafe:
        if ((toScheme != https && toScheme != QLatin1String("http")) ||
            (fromScheme == https && toScheme != https))
            return QStringLiteral("redirect to another scheme refused");
        break;
    case HttpRedirects::sameOrigin:
        if (!sameOrigin(from, to))
            return QStringLiteral("redirect to another origin refused");
        break;
    }
    if (accepted && !accepted(to))
        return QStringLiteral("redirect refused: target address not accepted");
    return {};
}

// Follows only the redirects the request allows; a refused one aborts the reply and leaves its
// reason in `refusal`.
void guardRedirects(QNetworkReply *reply, const HttpRequest &request, QString &refusal) {
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, policy = request.redirects, accepted = request.redirectTargetAccepted,
                      from = request.url, &refusal](const QUrl &to) {
                         const QString reason =
                             redirectRefusal(policy, accepted, from, from.resolved(to));
                         if (reason.isEmpty()) {
                             Q_EMIT reply->redirectAllowed();
                             return;
                         }
                         refusal = reason;
                         reply->abort();
                     });
}

QString bytesText(qint64 bytes) {
    return QStringLiteral("%1 bytes").arg(bytes);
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
        co_return co_await awaitAnswer(reply, std::move(request));
    }

    QCoro::Task<HttpOutcome> download(HttpRequest request, HttpDownloadSink sink) override {
        QNetworkReply *reply = _manager.get(networkRequest(request));
        // Bounded buffering: the bytes wait in the socket until handed on below.
        reply->setReadBufferSize(4 * sink.chunkBytes);
        const QString target = request.url.toString();

        int status = 0;
        bool stalled = false;
        bool timedOut = false;
        bool tooLarge = false;
        qint64 written = 0;
        QString redirectRefused;
        QByteArray errorBody;
        guardRedirects(reply, request, redirectRefused);
        const auto success = [&] {
            const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (code.isValid())
                status = code.toInt();
            return status >= 200 && status <= 299;
        };
        const auto drain = [&] {
            const bool isSuccess = success();
            while (!tooLarge && reply->bytesAvailable() > 0) {
                const QByteArray chunk = reply->read(sink.chunkBytes);
                if (isSuccess) {
                    written += chunk.size();
                    if (sink.maxBytes && written > *sink.maxBytes) {
                        tooLarge = true;
                        reply->abort();
                        return;
                    }
                    sink.write(chunk);
                } else if (errorBody.size() < sink.errorBodyLimit) {
                    errorBody += chunk.left(sink.errorBodyLimit - errorBody.size());
                }
            }
        };
        QTimer stallTimer;
        stallTimer.setSingleShot(true);
        stallTimer.setInterval(sink.stallTimeout);
        QObject::connect(&stallTimer, &QTimer::timeout, reply, [reply, &stalled] {
            stalled = true;
            reply->abort();
        });
        QTimer deadlineTimer;
        if (sink.deadline) {
            deadlineTimer.setSingleShot(true);
            QObject::connect(&deadlineTimer, &QTimer::timeout, reply, [reply, &timedOut] {
                timedOut = true;
                reply->abort();
            });
            deadlineTimer.start(*sink.deadline);
        }
        if (sink.maxBytes) {
            // A body announced larger than the limit is refused before any of it is read.
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
                const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                if (success() && length.isValid() && length.toLongLong() > *sink.maxBytes) {
                    tooLarge = true;
                    reply->abort();
                }
            });
        }
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            stallTimer.start();
            drain();
        });
        stallTimer.start();
        if (!reply->isFinished())
            co_await reply;
        stallTimer.stop();
        deadlineTimer.stop();
        drain();
        const bool transportFailure = isTransportFailure(reply);
        const QString errorString = reply->errorString();
        const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        reply->disconnect();
        reply->deleteLater();

        if (tooLarge)
            co_return failure(HttpOutcome::Kind::tooLarge,
                              QStringLiteral("FormatException: GET %1: body larger than %2")
                                  .arg(target, bytesText(*sink.maxBytes)));
        if (timedOut)
            co_return failure(HttpOutcome::Kind::timeout,
                              QStringLiteral("TimeoutException after %1: GET %2 did not complete")
                                  .arg(durationText(*sink.deadline), target));
        if (stalled)
            co_return failure(HttpOutcome::Kind::timeout,
                              QStringLiteral("TimeoutException: GET %1 stalled").arg(target));
        if (!redirectRefused.isEmpty())
            co_return failure(
                HttpOutcome::Kind::networkFailure,
                QStringLiteral("NetworkException: %1 (GET %2)").arg(redirectRefused, target));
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
    static QCoro::Task<HttpOutcome> awaitAnswer(QNetworkReply *reply, HttpRequest request) {
        const QString target = QString::fromLatin1(request.method) + u' ' + request.url.toString();
        const std::optional<std::chrono::milliseconds> deadline = request.deadline;
        const std::optional<qint64> limit = request.maxBodyBytes;
        bool timedOut = false;
        bool tooLarge = false;
        QString redirectRefused;
        guardRedirects(reply, request, redirectRefused);
        // The body is taken off the reply as it arrives, so its size is known at every step.
        // Kept in the pieces it came in until it is complete: one growing array would copy
        // itself on the way and hold twice the body at times.
        QList<QByteArray> pieces;
        qint64 received = 0;
        const auto take = [&] {
            if (tooLarge || !reply->isOpen())
                return;
            if (const qint64 available = reply->bytesAvailable(); available > 0) {
                pieces.append(reply->read(available));
                received += pieces.constLast().size();
            }
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (limit &&
                (received > *limit || (length.isValid() && length.toLongLong() > *limit))) {
                tooLarge = true;
                pieces.clear();
                reply->abort();
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, take);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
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
        take();
        reply->disconnect();
        reply->deleteLater();

        if (tooLarge)
            co_return failure(HttpOutcome::Kind::tooLarge,
                              QStringLiteral("FormatException: %1: body larger than %2")
                                  .arg(target, bytesText(*limit)));
        if (timedOut)
            co_return failure(HttpOutcome::Kind::timeout,
                              QStringLiteral("TimeoutException after %1: %2 did not complete")
                                  .arg(durationText(*deadline), target));
        if (!redirectRefused.isEmpty())
            co_return failure(
                HttpOutcome::Kind::networkFailure,
                QStringLiteral("NetworkException: %1 (%2)").arg(redirectRefused, target));
        if (isTransportFailure(reply))
            co_return failure(
                HttpOutcome::Kind::networkFailure,
                QStringLiteral("NetworkException: %1 (%2)").arg(reply->errorString(), target));
        HttpOutcome outcome;
        outcome.response.status =
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        // Joining and decoding megabytes takes the interface thread tens of milliseconds: a
        // large body is put together on a pool thread (it owns the pieces; the reply is not
        // touched there).
        auto assemble = [pieces = std::move(pieces), received] {
            RawResponse body;
            if (pieces.size() == 1) {
                body.bytes = pieces.front();
            } else {
                body.bytes.reserve(received);
                for (const QByteArray &piece : pieces)
                    body.bytes += piece;
            }
            body.text = QString::fromUtf8(body.bytes);
            return body;
        };
        RawResponse body;
        if (received > OffThread::threshold)
            body = co_await OffThread::run(std::move(assemble));
        else
            body = assemble();
        outcome.response.bytes = std::move(body.bytes);
        outcome.response.text = std::move(body.text);
        co_return outcome;
    }

    QNetworkAccessManager _manager;
};

} // namespace

extern "C" Q_DECL_EXPORT HttpTransport *kelvoraCreateHttpTransport() {
    return new QtHttpTransport;
}

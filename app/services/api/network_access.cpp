/*
 * Gives requests one common exit: send and download each fetch the shared transport, put the rules
 * on the request, await the exchange and turn a failed outcome into an exception. The transport
 * comes from a factory resolved by name in a module loaded on first use; the result of that single
 * attempt, null included, is kept for the run, so a failed load is not tried again. The rules must
 * be set before the request is moved into the transport.
 */
#include "services/api/network_access.h"

#include "configs/app_configs.h"
#include "platform/module_library.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/server_address.h"

#include <QLibrary>

namespace kelvora {

namespace {

const QString moduleName = QStringLiteral("kelvora-network");

HttpTransport *transport() {
    // Deliberately never destroyed: an exchange awaited at shutdown must not see it gone.
    static HttpTransport *instance = []() -> HttpTransport * {
        QLibrary *library = ModuleLibrary::load(moduleName);
        if (!library) {
            qCWarning(lcApp).noquote() << "Network module not found: " + moduleName;
            return nullptr;
        }
        const auto create =
            reinterpret_cast<HttpTransportFactory>(library->resolve(httpTransportFactoryName));
        if (!create) {
            qCWarning(lcApp).noquote()
                << "Network module without its entry point: " + library->fileName();
            return nullptr;
        }
        return create();
    }();
    return instance;
}

HttpTransport &requireTransport() {
    HttpTransport *found = transport();
    if (!found)
        throw NetworkError(QStringLiteral("NetworkException: the network module (%1) could "
                                          "not be loaded")
                               .arg(moduleName));
    return *found;
}

// The header's presence alone decides, whatever its value; names are compared without case, so
// "authorization" counts too.
bool carriesToken(const HttpRequest &request) {
    for (const auto &[name, value] : request.headers)
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The rules every request leaves with: each redirect target meets the address rule, a
// request that carries the token is never redirected to another origin, and no answer is
// taken past its size limit.
void applyRules(HttpRequest &request) {
    // Overrides whatever redirect policy the caller chose; without the header that choice stands.
    if (carriesToken(request))
        request.redirects = HttpRedirects::sameOrigin;
    request.redirectTargetAccepted = [](const QUrl &target) {
        return ServerAddress::isAccepted(target);
    };
    // A request that names its own limit keeps it, even one above the settings' limit.
    if (!request.maxBodyBytes)
        request.maxBodyBytes = AppConfigs::answerMaxBytes();
}

// Returns normally for every other kind, so an HTTP refusal such as a 404 stays an answer for the
// caller to judge.
void raiseFailure(const HttpOutcome &outcome) {
    if (outcome.kind == HttpOutcome::Kind::tooLarge)
        throw FormatError(outcome.failure);
    if (outcome.kind == HttpOutcome::Kind::timeout)
        throw TimeoutError(outcome.failure);
    if (outcome.kind == HttpOutcome::Kind::networkFailure)
        throw NetworkError(outcome.failure);
}

} // namespace

QCoro::Task<RawResponse> NetworkAccess::send(HttpRequest request) {
    HttpTransport &sender = requireTransport();
    applyRules(request);
    HttpOutcome outcome = co_await sender.send(std::move(request));
    raiseFailure(outcome);
    co_return std::move(outcome.response);
}

QCoro::Task<HttpOutcome> NetworkAccess::download(HttpRequest request, HttpDownloadSink sink) {
    HttpTransport &sender = requireTransport();
    applyRules(request);
    HttpOutcome outcome = co_await sender.download(std::move(request), std::move(sink));
    raiseFailure(outcome);
    co_return outcome;
}

// A module that cannot be loaded is no error here, unlike in the requests: there is then nothing
// to close.
void NetworkAccess::clearConnectionCache() {
    if (HttpTransport *found = transport())
        found->clearConnectionCache();
}

} // namespace kelvora

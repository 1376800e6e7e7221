/*
 * Turns a distribution into its text name and into the https address of the application's page
 * there. The two stores differ only in host, so the switch picks the host and the scheme and path
 * are added once for both.
 */
#include "configs/app_distribution.h"

namespace kelvora {

namespace {
// Path of this application's page on both stores' web hosts.
constexpr auto storeAppPath = "/app/com.tarnesk.kelvora";
} // namespace

QString AppDistribution::toString() const {
    switch (_value) {
    case direct:
        return QStringLiteral("AppDistribution.direct");
    case bazaar:
        return QStringLiteral("AppDistribution.bazaar");
    case myket:
        return QStringLiteral("AppDistribution.myket");
    }
    // Reached only by a value cast from outside the enumerators, which gives a null string.
    return {};
}

std::optional<QUrl> AppDistribution::storeUpdateUri() const {
    QUrl uri;
    switch (_value) {
    case direct:
        return std::nullopt;
    case bazaar:
        uri.setHost(QStringLiteral("cafebazaar.ir"));
        break;
    case myket:
        uri.setHost(QStringLiteral("myket.ir"));
        break;
    }
    uri.setScheme(QStringLiteral("https"));
    uri.setPath(QString::fromLatin1(storeAppPath));
    return uri;
}

} // namespace kelvora

#include "utils/server_address.h"

#include <QList>
#include <QStringView>

namespace kelvora {

namespace ServerAddress {

namespace {

// An IPv4 address in dotted-quad form within 127.0.0.0/8.
bool isLoopbackIPv4(QStringView host) {
    const QList<QStringView> parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (QStringView part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        if (!number || part.isEmpty() || part.size() > 3 || value < 0 || value > 255 ||
            !part.front().isDigit())
            return false;
    }
    return parts.front().toInt() == 127;
}

} // namespace

// QUrl rewrites "127.1", "0x7f.0.0.1" and "[0:0:0:0:0:0:0:1]" to "127.0.0.1" and "::1", so the
// canonical forms are all there is to compare.
bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (host == QLatin1String("::1"))
        return true;
    const auto mapped = QLatin1String("::ffff:"); // an IPv4 address in IPv6 form
    if (host.startsWith(mapped, Qt::CaseInsensitive))
        return isLoopbackIPv4(QStringView(host).mid(mapped.size()));
    return isLoopbackIPv4(host);
}

bool isAccepted(const QUrl &uri) {
    const QString scheme = uri.scheme().toLower();
    if (!uri.isValid() || uri.host().isEmpty())
        return false;
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopbackHost(uri.host()));
}

} // namespace ServerAddress

} // namespace kelvora

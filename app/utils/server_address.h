#pragma once

#include "kelvora_export.h"

#include <QString>
#include <QUrl>

namespace kelvora {

// The address rule of every server the program talks to: https, or plain http only for a
// server on this machine. It holds for the configured base URL and for every redirect target.
namespace ServerAddress {

// `host` as QUrl gives it (lower case, an address in its canonical form) names this machine:
// "localhost", 127.0.0.0/8, "::1" or an IPv4 loopback address in IPv6 form.
KELVORA_APP_EXPORT bool isLoopbackHost(const QString &host);
// A valid address with a host, in https, or in http with a loopback host.
KELVORA_APP_EXPORT bool isAccepted(const QUrl &uri);

} // namespace ServerAddress

} // namespace kelvora

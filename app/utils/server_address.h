#pragma once

#include <QString>
#include <QUrl>

// The address rule of every server the program talks to: https, or plain http only for a
// server on this machine. It holds for the configured base URL and for every redirect target.
namespace ServerAddress {

// `host` as QUrl gives it (lower case, an address in its canonical form) names this machine:
// "localhost", 127.0.0.0/8, "::1" or an IPv4 loopback address in IPv6 form.
bool isLoopbackHost(const QString &host);
// A valid address with a host, in https, or in http with a loopback host.
bool isAccepted(const QUrl &uri);

} // namespace ServerAddress

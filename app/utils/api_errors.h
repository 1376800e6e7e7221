#pragma once

#include "kelvora_export.h"

#include <QString>
#include <stdexcept>

namespace kelvora {

// Failures raised by services. They are exceptions so they cross co_await unchanged.

// An operation failed with a message meant for the user (usually Persian).
class KELVORA_CORE_EXPORT StateError : public std::runtime_error {
public:
    // `status`: the HTTP status of the refusal the message came with, 0 when none.
    explicit StateError(const QString &message, int status = 0);
    const QString &message() const { return _message; }
    int status() const { return _status; }
    // "Bad state: " + message; screens strip the prefix before showing it.
    QString toString() const { return QStringLiteral("Bad state: ") + _message; }

private:
    QString _message;
    int _status = 0;
};

// Base of the transport failures; toString() is the text form used in error details.
class KELVORA_CORE_EXPORT TransportError : public std::runtime_error {
public:
    explicit TransportError(const QString &text);
    QString toString() const { return _text; }

private:
    QString _text;
};

// No complete answer within the deadline.
class KELVORA_CORE_EXPORT TimeoutError : public TransportError {
public:
    using TransportError::TransportError;
};

// The connection failed (refused, reset, DNS, TLS, ...).
class KELVORA_CORE_EXPORT NetworkError : public TransportError {
public:
    using TransportError::TransportError;
};

// A body that is not what it must be: not UTF-8, not JSON, or a value of the wrong JSON kind.
class KELVORA_CORE_EXPORT FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &text);
    QString toString() const { return _text; }

private:
    QString _text;
};

// Text form of any exception, for logs and error details.
KELVORA_CORE_EXPORT QString errorText(const std::exception &error);

} // namespace kelvora

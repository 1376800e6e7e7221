#include "utils/api_errors.h"

namespace kelvora {

StateError::StateError(const QString &message, int status)
    : std::runtime_error(("Bad state: " + message).toStdString()), _message(message),
      _status(status) {}

TransportError::TransportError(const QString &text)
    : std::runtime_error(text.toStdString()), _text(text) {}

FormatError::FormatError(const QString &text)
    : std::runtime_error(("FormatException: " + text).toStdString()),
      _text(QStringLiteral("FormatException: ") + text) {}

QString errorText(const std::exception &error) {
    return QString::fromUtf8(error.what());
}

} // namespace kelvora

#include "utils/diagnostics.h"

#include <QRegularExpression>

namespace kelvora {

Q_LOGGING_CATEGORY(lcApp, "kelvora.app", QtWarningMsg)

namespace Diagnostics {

void configure() {
#ifdef NDEBUG
    bool on = qEnvironmentVariableIntValue("KELVORA_DIAGNOSTICS") == 1;
#else
    bool on = qEnvironmentVariable("KELVORA_DIAGNOSTICS") != QLatin1String("0");
#endif
    const_cast<QLoggingCategory &>(lcApp()).setEnabled(QtDebugMsg, on);
    const_cast<QLoggingCategory &>(lcApp()).setEnabled(QtInfoMsg, on);
}

bool enabled() {
    return lcApp().isDebugEnabled();
}

QString maskTokens(const QString &text) {
    // "token": "..." with any spacing and escaped quotes inside the value; numbers and
    // other literals are masked too, so nothing of a token survives whatever its kind.
    static const QRegularExpression stringValue(
        QStringLiteral(R"re(("token"\s*:\s*)"(?:[^"\\]|\\.)*("?))re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression literalValue(
        QStringLiteral(R"re(("token"\s*:\s*)(?!")([^,}\]\s]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(stringValue, QStringLiteral("\\1\"********\\2"));
    out.replace(literalValue, QStringLiteral("\\1********"));
    return out;
}

} // namespace Diagnostics

} // namespace kelvora

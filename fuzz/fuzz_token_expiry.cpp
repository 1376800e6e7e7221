// The local token expiry check over arbitrary tokens and clocks: never throws (the harness
// has no handler, so an escape is a finding), no undefined behaviour, and a token that has
// expired stays expired as the clock moves on.

#include "fuzz_input.h"

#include "utils/auth_token_utils.h"

#include <QDateTime>
#include <fuzzer/FuzzedDataProvider.h>

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const qint64 nowMs = provider.ConsumeIntegral<qint64>();
    const qint64 laterMs = provider.ConsumeIntegral<qint64>();
    const bool crafted = provider.ConsumeBool();
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    QString token = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    if (crafted) {
        // A well-formed header and signature around a payload of the fuzzer's bytes reaches
        // the payload reading far more often than free text.
        const QByteArray payload =
            QByteArray(rest.data(), static_cast<qsizetype>(rest.size()))
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(payload) +
                QStringLiteral(".c2ln");
    }

    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC);
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(laterMs, Qt::UTC);
    const bool expiredNow = AuthTokenUtils::isExpired(token, now);
    (void)AuthTokenUtils::isExpired(token);
    if (now.isValid() && later.isValid() && later >= now && expiredNow &&
        !AuthTokenUtils::isExpired(token, later))
        FuzzInput::fail("an expired token became valid later", token);
    return 0;
}

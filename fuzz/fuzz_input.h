#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Shared by the fuzz targets: how raw bytes become the text the code under test receives, and
// how a broken property is reported.
namespace FuzzInput {

// The whole input as bytes.
inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Text as it can reach the client: the first byte chooses UTF-8 decoding (what a server body
// gives, invalid sequences replaced) or raw UTF-16 code units (unpaired surrogates and all,
// as a QString built elsewhere may hold).
inline QString text(const uint8_t *data, size_t size) {
    if (size == 0)
        return QString();
    const auto *rest = reinterpret_cast<const char *>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    if (data[0] & 1) {
        QString units(length / 2, Qt::Uninitialized);
        std::memcpy(units.data(), rest, static_cast<size_t>(units.size()) * sizeof(QChar));
        return units;
    }
    return QString::fromUtf8(rest, length);
}

// Stops the run as a finding: libFuzzer saves the input that broke the property.
[[noreturn]] inline void fail(const char *what, const QString &detail = QString()) {
    std::fprintf(stderr, "PROPERTY BROKEN: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace FuzzInput

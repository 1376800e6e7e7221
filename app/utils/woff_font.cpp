/*
 * Rebuilds a plain font in memory from a WOFF file. unwrap checks the header, reads the directory
 * into Table records, sorts them, writes the new header and directory, then appends each table's
 * data, inflating it where needed. The offsets are written before the data exists, so both output
 * loops must use the same order and padding. Input that fails a check gives no font at all, not a
 * partial one.
 */
#include "utils/woff_font.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace kelvora::WoffFont {

namespace {

constexpr qsizetype headerSize = 44;
constexpr qsizetype entrySize = 20;
constexpr quint32 woffSignature = 0x774F4646; // "wOFF"
// No table of the fonts the program ships comes near this; a larger one is refused.
constexpr quint32 largestTable = 64 * 1024 * 1024;

// Does no bounds check: the caller must know that four bytes exist at `at`.
quint32 read32(const QByteArray &bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint16 read16(const QByteArray &bytes, qsizetype at) {
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

void append32(QByteArray &out, quint32 value) {
    char data[4];
    qToBigEndian(value, data);
    out.append(data, 4);
}

void append16(QByteArray &out, quint16 value) {
    char data[2];
    qToBigEndian(value, data);
    out.append(data, 2);
}

struct Table {
    quint32 tag, offset, compressedLength, length, checksum;
};

} // namespace

std::optional<QByteArray> unwrap(const QByteArray &woff) {
    if (woff.size() < headerSize || read32(woff, 0) != woffSignature)
        return std::nullopt;
    const quint32 flavor = read32(woff, 4);
    const quint16 count = read16(woff, 12);
    if (count == 0 || headerSize + qsizetype(count) * entrySize > woff.size())
        return std::nullopt;
    std::vector<Table> tables;
    tables.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = headerSize + i * entrySize;
        const Table table{read32(woff, at), read32(woff, at + 4), read32(woff, at + 8),
                          read32(woff, at + 12), read32(woff, at + 16)};
        // The sum is made in qsizetype because two 32-bit values could wrap. The limit on `length`
        // also bounds what is later announced to qUncompress.
        if (table.compressedLength > table.length || table.length > largestTable ||
            qsizetype(table.offset) + qsizetype(table.compressedLength) > woff.size())
            return std::nullopt;
        tables.push_back(table);
    }
    // The plain font's directory lists its tables by tag.
    std::sort(tables.begin(), tables.end(),
              [](const Table &a, const Table &b) { return a.tag < b.tag; });

    // The largest power of two not above the count, for the header's search fields: 10 tables give
    // power 8 and log2 3, so 128, 3 and 32 are written.
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    append32(out, flavor);
    append16(out, count);
    append16(out, quint16(power * 16));
    append16(out, log2);
    append16(out, quint16(count * 16 - power * 16));
    qsizetype dataAt = 12 + qsizetype(count) * 16;
    for (const Table &table : tables) {
        append32(out, table.tag);
        append32(out, table.checksum);
        append32(out, quint32(dataAt));
        append32(out, table.length);
        // Data starts on multiples of four, so a length of 10 advances 12, while the directory
        // keeps 10.
        dataAt += (qsizetype(table.length) + 3) & ~qsizetype(3);
    }
    out.reserve(dataAt);
    for (const Table &table : tables) {
        const QByteArrayView stored(woff.constData() + table.offset, table.compressedLength);
        // Equal lengths mean the table was stored uncompressed.
        if (table.compressedLength == table.length) {
            out.append(stored);
        } else {
            // A zlib stream; qUncompress wants the expected length in front of it.
            QByteArray framed;
            framed.reserve(4 + stored.size());
            append32(framed, table.length);
            framed.append(stored);
            const QByteArray plain = qUncompress(framed);
            // qUncompress returns an empty array on failure, which this comparison catches too, as
            // a zero length took the other branch.
            if (plain.size() != qsizetype(table.length))
                return std::nullopt;
            out.append(plain);
        }
        // The outer remainder turns 4 into 0, so an aligned table gets no padding.
        out.append(QByteArray((4 - out.size() % 4) % 4, '\0'));
    }
    if (out.size() != dataAt)
        return std::nullopt;
    return out;
}

} // namespace kelvora::WoffFont

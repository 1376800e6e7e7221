/*
 * Checks that WoffFont::unwrap turns the bundled WOFF icon fonts into equal plain fonts and
 * returns nothing for damaged input. One test asks AppFonts for each icon font and looks at the
 * family that Qt really uses. Another lets QRawFont open a file both wrapped and unwrapped and
 * compares the two. The last feeds in bytes made from the regular icon font by cutting it or by
 * changing its header or table data.
 */
#include "utils/woff_font.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QtEndian>
#include <QtTest>

using namespace kelvora;

// addColumn and QFETCH pass column values through Qt's meta-type system, so the enum is declared
// to it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(IconVariant)

class TestWoffFont : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void iconFontsRegisterUnwrapped_data();
    void iconFontsRegisterUnwrapped();
    void iconFontsUnwrapToTheSameFont_data();
    void iconFontsUnwrapToTheSameFont();
    void malformedGivesNone_data();
    void malformedGivesNone();
};

namespace {

// A file that cannot be opened gives an empty array, which the caller has to check for.
QByteArray resource(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString regularIcons = QStringLiteral(":/fonts/icons/MaterialIcons.woff");

} // namespace

void TestWoffFont::iconFontsRegisterUnwrapped_data() {
    QTest::addColumn<IconVariant>("variant");
    QTest::addColumn<QString>("family");
    QTest::newRow("filled") << IconVariant::filled << QStringLiteral("Material Icons");
    QTest::newRow("outlined") << IconVariant::outlined << QStringLiteral("Material Icons Outlined");
    QTest::newRow("round") << IconVariant::round << QStringLiteral("Material Icons Round");
}

void TestWoffFont::iconFontsRegisterUnwrapped() {
    // The program's icon fonts, registered from their unwrapped form, are the families drawn.
    QFETCH(IconVariant, variant);
    QFETCH(QString, family);
    const QFont font = AppFonts::iconFont(variant, 24);
    // QFontInfo names the font that was matched, while QFont would just repeat the family asked
    // for and hide a substitute.
    QCOMPARE(QFontInfo(font).family(), family);
    QVERIFY(QFontDatabase::families().contains(family));
    QVERIFY(QFontMetricsF(font).horizontalAdvance(QStringLiteral("search")) > 0);
}

void TestWoffFont::iconFontsUnwrapToTheSameFont_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("family");
    QTest::newRow("filled") << regularIcons << QStringLiteral("Material Icons");
    QTest::newRow("outlined") << QStringLiteral(":/fonts/icons/MaterialIconsOutlined.woff")
                              << QStringLiteral("Material Icons Outlined");
    QTest::newRow("round") << QStringLiteral(":/fonts/icons/MaterialIconsRound.woff")
                           << QStringLiteral("Material Icons Round");
}

void TestWoffFont::iconFontsUnwrapToTheSameFont() {
    QFETCH(QString, path);
    QFETCH(QString, family);
    const QByteArray woff = resource(path);
    QVERIFY(!woff.isEmpty());
    const std::optional<QByteArray> plain = WoffFont::unwrap(woff);
    QVERIFY(plain);
    QVERIFY(!plain->startsWith("wOFF"));
    // The unwrapped font and the wrapped one, both opened by the font library: the same
    // family, and the same outline for every glyph.
    const QRawFont wrapped(woff, 24), unwrapped(*plain, 24);
    QVERIFY(wrapped.isValid());
    QVERIFY(unwrapped.isValid());
    QCOMPARE(unwrapped.familyName(), family);
    QCOMPARE(unwrapped.familyName(), wrapped.familyName());
    const QByteArray maxp = unwrapped.fontTable("maxp");
    QCOMPARE(maxp, wrapped.fontTable("maxp"));
    QVERIFY(maxp.size() >= 6);
    // In maxp the glyph count is a big-endian 16-bit number after the 4-byte version, hence the
    // check for at least 6 bytes.
    const int glyphs = qFromBigEndian<quint16>(maxp.constData() + 4);
    QVERIFY(glyphs > 1000);
    // Takes glyphs 0, 7, 14 and so on, a sample spread over the whole font.
    for (int glyph = 0; glyph < glyphs; glyph += 7)
        QCOMPARE(unwrapped.pathForGlyph(quint32(glyph)), wrapped.pathForGlyph(quint32(glyph)));
    // Equal outlines say nothing about character mapping, ligatures, metrics or names, so those
    // tables are compared byte for byte.
    for (const char *table : {"cmap", "GSUB", "head", "hmtx", "name", "post"})
        QCOMPARE(unwrapped.fontTable(table), wrapped.fontTable(table));
}

void TestWoffFont::malformedGivesNone_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray woff = resource(regularIcons);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain font") << *WoffFont::unwrap(woff);
    // A WOFF header is 44 bytes long, so this one announces tables whose directory does not
    // follow.
    QTest::newRow("header only") << woff.left(44);
    QTest::newRow("cut in its tables") << woff.left(woff.size() / 2);
    QByteArray noTables = woff;
    // Bytes 12 and 13 hold the number of tables; the rest of the file stays intact.
    noTables[12] = 0;
    noTables[13] = 0;
    QTest::newRow("no tables") << noTables;
    // A compressed table's bytes overwritten: its stream does not inflate.
    QByteArray broken = woff;
    const int tables = qFromBigEndian<quint16>(woff.constData() + 12);
    bool overwritten = false;
    for (int i = 0; i < tables && !overwritten; ++i) {
        // Directory entries follow the header, 20 bytes each: the tag, then the offset at 4, the
        // stored length at 8 and the original length at 12.
        const char *entry = woff.constData() + 44 + 20 * i;
        const quint32 offset = qFromBigEndian<quint32>(entry + 4);
        const quint32 stored = qFromBigEndian<quint32>(entry + 8);
        // Equal lengths mean that the table is stored uncompressed, so overwriting it would not
        // put the inflating to the test.
        if (stored == qFromBigEndian<quint32>(entry + 12))
            continue;
        for (quint32 at = 0; at < stored; ++at)
            broken[qsizetype(offset + at)] = char(0xA5);
        overwritten = true;
    }
    // Had no table been compressed, the row would hold an intact font and test nothing.
    QVERIFY(overwritten);
    QTest::newRow("table that does not inflate") << broken;
}

void TestWoffFont::malformedGivesNone() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!WoffFont::unwrap(bytes));
}

QTEST_MAIN(TestWoffFont)
#include "tst_woff_font.moc"

/*
 * Checks how ReadableColor::on() darkens a colour until it reaches a contrast ratio on a
 * background, as measured by ThemeConfigs::contrastRatio(). A table feeds in colours that start
 * below their ratio; the result must reach it and be barely dark enough. Two further tests cover a
 * colour that already reads and a background where nothing does.
 */
#include "configs/theme_configs.h"
#include "utils/readable_color.h"

#include <QtTest>

using namespace kelvora;

class TestReadableColor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reachesTheRatio_data();
    void reachesTheRatio();
    void keepsAColourThatAlreadyReads();
    void fallsBackToBlackWhenNothingReads();
};

void TestReadableColor::reachesTheRatio_data() {
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("blue on a pale tint")
        << QColor(0x21, 0x96, 0xF3) << QColor(0xC4, 0xD4, 0xDF) << 4.5;
    QTest::newRow("green on a grey row")
        << QColor(0x4C, 0xAF, 0x50) << QColor(0xC9, 0xD7, 0xCF) << 4.5;
    QTest::newRow("grey") << QColor(0x9E, 0x9E, 0x9E) << QColor(0xD1, 0xD5, 0xD7) << 4.5;
    QTest::newRow("gold on the page")
        << QColor(0xD8, 0x9B, 0x00) << QColor(0xF3, 0xF3, 0xF5) << 4.5;
    QTest::newRow("icon, 3:1") << QColor(0x21, 0x96, 0xF3) << QColor(0xE8, 0xF4, 0xFD) << 3.0;
}

void TestReadableColor::reachesTheRatio() {
    QFETCH(QColor, color);
    QFETCH(QColor, background);
    QFETCH(qreal, ratio);
    // The row must start too faint, or the colour could come back unchanged and the darkening
    // would go untested.
    QVERIFY(ThemeConfigs::contrastRatio(color, background) < ratio);
    const QColor readable = ReadableColor::on(color, background, ratio);
    QVERIFY2(ThemeConfigs::contrastRatio(readable, background) >= ratio,
             qPrintable(readable.name()));
    // A shade of the same colour, not black: the hue stays (within rounding) and it is only
    // as dark as it must be, so one step lighter would not read.
    QVERIFY(readable != QColor(Qt::black));
    // Grey has no hue (Qt reports -1), so only rows with some saturation compare it.
    if (color.hslSaturationF() > 0.1)
        QVERIFY(qAbs(readable.hslHueF() - color.hslHueF()) < 0.02);
    QColor lighter = readable.toHsl();
    lighter.setHslF(lighter.hslHueF(), lighter.hslSaturationF(), lighter.lightnessF() + 0.02);
    QVERIFY(ThemeConfigs::contrastRatio(lighter, background) < ratio);
}

void TestReadableColor::keepsAColourThatAlreadyReads() {
    const QColor navy(0x1E, 0x3A, 0x5F);
    // QColor equality also compares the colour spec, so a result left in HSL would fail.
    QCOMPARE(ReadableColor::on(navy, Qt::white), navy);
}

// Even black gives only about 1.6:1 on this grey, so it is a last resort here.
void TestReadableColor::fallsBackToBlackWhenNothingReads() {
    // No shade of red reaches 4.5:1 on a dark grey.
    QCOMPARE(ReadableColor::on(QColor(0xD3, 0x2F, 0x2F), QColor(0x30, 0x30, 0x30)),
             QColor(Qt::black));
}

QTEST_GUILESS_MAIN(TestReadableColor)
#include "tst_readable_color.moc"

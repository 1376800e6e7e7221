/*
 * Paints the junction between two method tabs into an image and reads single pixels back to see
 * where the fillets lie and what colour they have. One test runs over rows of side and layout
 * direction, the other compares painters that differ in one constructor argument.
 */
#include "screens/laws/method_tab_junction_painter.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace kelvora;

// The fillets at the seam of the method tabs: which side, which colour, and when to repaint.
class TestMethodTabJunction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filletsFollowTheActiveSide_data();
    void filletsFollowTheActiveSide();
    void repaintsOnlyOnChange();
};

namespace {
// The two colours differ, so a fillet painted with the wrong one fails the comparison.
const QColor inactive(200, 0, 0);
const QColor panel(0, 0, 200);
} // namespace

// Start and end are logical sides: start is the right half in a right-to-left layout and the left
// half in a left-to-right one.
void TestMethodTabJunction::filletsFollowTheActiveSide_data() {
    QTest::addColumn<bool>("activeOnStart");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("activeOnLeft");
    QTest::newRow("start, right to left: active at the right")
        << true << int(Qt::RightToLeft) << false;
    QTest::newRow("end, right to left: active at the left")
        << false << int(Qt::RightToLeft) << true;
    QTest::newRow("start, left to right: active at the left")
        << true << int(Qt::LeftToRight) << true;
}

void TestMethodTabJunction::filletsFollowTheActiveSide() {
    QFETCH(bool, activeOnStart);
    QFETCH(int, direction);
    QFETCH(bool, activeOnLeft);
    // The image is 200 wide, which puts the seam at x = 100. It starts transparent, so an alpha of
    // 0 later means that nothing was painted there.
    QImage image(200, 56, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MethodTabJunctionPainter(activeOnStart, inactive, panel, Qt::LayoutDirection(direction))
        .paint(painter, QRectF(image.rect()));
    painter.end();
    const int seam = 100;
    // The square's outer corner is filled; its corner at the quarter circle's centre is not.
    const int activeSide = activeOnLeft ? -1 : 1;
    // Pixel 100 is the first one right of the seam and 99 the first one left of it, so the left
    // side needs one more step to mirror the right: offset 1 gives 101 or 98, offset 9 gives 109
    // or 90.
    QCOMPARE(image.pixelColor(seam + activeSide * 1 - (activeSide < 0), 1), inactive);
    QCOMPARE(image.pixelColor(seam + activeSide * 9 - (activeSide < 0), 9).alpha(), 0);
    const int inactiveSide = -activeSide;
    // On the inactive side the fillet sits at the bottom edge in the panel colour: row 54 is the
    // second from the bottom, row 47 near the top of its square.
    QCOMPARE(image.pixelColor(seam + inactiveSide * 1 - (inactiveSide < 0), 54), panel);
    QCOMPARE(image.pixelColor(seam + inactiveSide * 9 - (inactiveSide < 0), 47).alpha(), 0);
    // Nothing beyond the 10-unit squares.
    QCOMPARE(image.pixelColor(seam + activeSide * 12, 1).alpha(), 0);
    QCOMPARE(image.pixelColor(seam + inactiveSide * 12, 54).alpha(), 0);
    // The active side has its fillet at the top only, so its bottom edge stays empty.
    QCOMPARE(image.pixelColor(seam + activeSide * 5, 54).alpha(), 0);
}

// Each painter below differs from base in at most one argument, so a field left out of
// shouldRepaint fails its own line.
void TestMethodTabJunction::repaintsOnlyOnChange() {
    const MethodTabJunctionPainter base(true, inactive, panel);
    QVERIFY(!MethodTabJunctionPainter(true, inactive, panel).shouldRepaint(base));
    QVERIFY(MethodTabJunctionPainter(false, inactive, panel).shouldRepaint(base));
    QVERIFY(MethodTabJunctionPainter(true, Qt::green, panel).shouldRepaint(base));
    QVERIFY(MethodTabJunctionPainter(true, inactive, Qt::green).shouldRepaint(base));
}

QTEST_GUILESS_MAIN(TestMethodTabJunction)
#include "tst_method_tab_junction.moc"

/*
 * Compares frames painted from cached slices with the same frames painted directly. A test draws a
 * card into one image the plain way and into another through the sliced path, then looks for the
 * largest difference in any colour channel. Other tests count how often the drawing callback runs,
 * to show when a sample is reused, and ask which cards can be sliced at all. The soft card shadow
 * gets the same comparison, sliced against blurred whole.
 */
#include "support/program_look.h"
#include "widgets/general/frame_painter.h"
#include "widgets/general/soft_card_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtTest>

#include <cstdlib>

using namespace kelvora;

namespace {

// A frame with everything the card lists draw: a layered soft shadow below, a rounded surface
// with an antialiased border, and a stripe along the start side.
void paintShapes(QPainter &painter, const QRectF &card, Qt::LayoutDirection direction) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 40, 160, 30));
    // The layers spread by 2.5, 5 and 7.5 and sit 5 lower than the card. The widest reaches 7.5 to
    // each side and 12.5 below, which is why the tests give the frame margins of 8 and, at the
    // bottom, 13.
    for (int layer = 1; layer <= 3; ++layer) {
        const qreal spread = layer * 2.5;
        painter.drawRoundedRect(card.translated(0, 5).adjusted(-spread, -spread, spread, spread),
                                16 + spread, 16 + spread);
    }
    QPainterPath outline;
    // Moved in by half a pixel so that the pen, 1 wide and centred on the path, fills whole pixels
    // along the straight edges.
    outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(250, 248, 240));
    painter.drawPath(outline);
    // The stripe is a plain rectangle, so it is clipped to the outline to follow the rounded
    // corners.
    painter.setClipPath(outline);
    const QRectF stripe = direction == Qt::RightToLeft
                              ? QRectF(card.right() - 4, card.top(), 4, card.height())
                              : QRectF(card.left(), card.top(), 4, card.height());
    painter.fillRect(stripe, QColor(200, 30, 30));
    painter.setClipping(false);
}

QImage canvas(QSize size, qreal ratio) {
    // The image holds physical pixels while the painter works in logical ones: a size of 100 × 100
    // at ratio 2 gives 200 × 200 pixels.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and whatever the drawing left untouched would differ at
    // random between two images.
    image.fill(Qt::transparent);
    return image;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage &a, const QImage &b) {
    // Both images must have the same size and 32-bit pixels, as two canvases made with equal
    // arguments do; only the size of the first is used for the loops.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(rowA[x]) - qRed(rowB[x])),
                                std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                                std::abs(qBlue(rowA[x]) - qBlue(rowB[x])),
                                std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))});
        }
    }
    return largest;
}

} // namespace

class TestFramePainter : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so a sample left in the pixmap cache by one row
    // cannot stand in for the drawing of the next.
    void init() { QPixmapCache::clear(); }
    void slicesPaintWhatTheShapesPaint_data();
    void slicesPaintWhatTheShapesPaint();
    void oneSampleServesEverySize();
    void offTheGridPaintsDirectlyUnlessSnapped();
    void slicedShadowMatchesTheWholeBlur_data();
    void slicedShadowMatchesTheWholeBlur();
};

void TestFramePainter::slicesPaintWhatTheShapesPaint_data() {
    QTest::addColumn<QRect>("card");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("tall") << QRect(20, 20, 160, 400) << 1.0 << Qt::LeftToRight;
    QTest::newRow("wide, right to left") << QRect(20, 20, 600, 90) << 1.0 << Qt::RightToLeft;
    // Two corners of 24 and a middle of 1 pixel make 49, the least a side can have and still be
    // cut into slices.
    QTest::newRow("smallest sliced") << QRect(20, 20, 49, 49) << 1.0 << Qt::RightToLeft;
    QTest::newRow("two device pixels each") << QRect(20, 20, 300, 200) << 2.0 << Qt::LeftToRight;
    QTest::newRow("two device pixels, right to left")
        << QRect(21, 23, 250, 130) << 2.0 << Qt::RightToLeft;
}

void TestFramePainter::slicesPaintWhatTheShapesPaint() {
    QFETCH(QRect, card);
    QFETCH(qreal, ratio);
    QFETCH(Qt::LayoutDirection, direction);
    // QRect::right() is the last column inside the card, so adding 40 leaves 39 free columns
    // beyond it, enough for the shadow.
    const QSize size(card.right() + 40, card.bottom() + 40);
    const auto draw = [direction](QPainter &painter, const QRectF &at) {
        paintShapes(painter, at, direction);
    };
    // The direction is part of the key because the stripe changes sides with it. Frames that look
    // different must not share a key, or one would be painted from the other's sample.
    const FramePainter::Frame frame{QStringLiteral("test|%1").arg(int(direction)),
                                    QMargins(8, 8, 8, 13), 24};
    QImage direct = canvas(size, ratio);
    {
        QPainter painter(&direct);
        draw(painter, QRectF(card));
    }
    QImage sliced = canvas(size, ratio);
    {
        QPainter painter(&sliced);
        // Without this check the test could pass by painting directly both times and comparing two
        // equal images.
        QVERIFY(FramePainter::usesSlices(painter, QRectF(card), frame));
        FramePainter::paint(painter, QRectF(card), frame, draw);
    }
    // Allows each channel to differ by 2 of 255, as blending in another order may round
    // differently.
    QVERIFY2(largestDifference(direct, sliced) <= 2,
             qPrintable(QStringLiteral("differs by %1").arg(largestDifference(direct, sliced))));
}

void TestFramePainter::oneSampleServesEverySize() {
    int drawn = 0;
    const auto draw = [&drawn](QPainter &painter, const QRectF &at) {
        ++drawn;
        paintShapes(painter, at, Qt::LeftToRight);
    };
    const FramePainter::Frame frame{QStringLiteral("count"), QMargins(8, 8, 8, 13), 24};
    QImage image = canvas(QSize(900, 700), 1);
    QPainter painter(&image);
    // The shortest side among these cards is 60, above the 49 that corners of 24 need, so all four
    // can come from the one sample.
    for (const QRect &card : {QRect(10, 10, 300, 100), QRect(10, 150, 820, 60),
                              QRect(10, 250, 60, 400), QRect(400, 300, 200, 200)})
        FramePainter::paint(painter, QRectF(card), frame, draw);
    QCOMPARE(drawn, 1);
    // Another key is another frame.
    FramePainter::paint(painter, QRectF(10, 10, 300, 100),
                        {QStringLiteral("count-hovered"), frame.reach, frame.corner}, draw);
    QCOMPARE(drawn, 2);
    // Too small for the slices: drawn where it stands, every time.
    FramePainter::paint(painter, QRectF(10, 10, 40, 300), frame, draw);
    // A width of 40 is less than two corners of 24, so nothing is reused: two calls add two
    // drawings, from 2 to 4.
    FramePainter::paint(painter, QRectF(10, 10, 40, 300), frame, draw);
    QCOMPARE(drawn, 4);
}

void TestFramePainter::offTheGridPaintsDirectlyUnlessSnapped() {
    QImage image = canvas(QSize(400, 400), 1);
    QPainter painter(&image);
    // The left edge at 10.25 and the bottom at 160.5 both fall between pixels.
    const QRectF card(10.25, 10, 200, 150.5);
    FramePainter::Frame frame{QStringLiteral("grid"), QMargins(8, 8, 8, 13), 24};
    QVERIFY(!FramePainter::usesSlices(painter, card, frame));
    frame.snapToPixels = true;
    QVERIFY(FramePainter::usesSlices(painter, card, frame));
    // Snapping helps only with positions between pixels; under a rotation the slices are refused
    // even with it set.
    painter.rotate(10);
    QVERIFY(!FramePainter::usesSlices(painter, card, frame));
}

void TestFramePainter::slicedShadowMatchesTheWholeBlur_data() {
    QTest::addColumn<QRect>("card");
    QTest::addColumn<qreal>("radius");
    QTest::newRow("case card") << QRect(30, 30, 360, 180) << 16.0;
    QTest::newRow("panel") << QRect(30, 30, 500, 420) << 20.0;
    QTest::newRow("search box") << QRect(30, 30, 600, 56) << 12.0;
}

void TestFramePainter::slicedShadowMatchesTheWholeBlur() {
    QFETCH(QRect, card);
    QFETCH(qreal, radius);
    // The shadow is made from the current theme, so the theme has to be set first.
    ProgramLook::setTheme(true);
    const CardShadow shadow = softCardShadow(CurrentTheme::get());
    const QSize size(card.right() + 40, card.bottom() + 40);
    QImage sliced = canvas(size, 1);
    {
        QPainter painter(&sliced);
        shadow.paint(painter, QRectF(card), radius);
    }
    // A scale that is not the same both ways makes the shadow blur the whole card at its size;
    // this one moves no pixel.
    QImage whole = canvas(size, 1);
    {
        QPainter painter(&whole);
        // The tallest image is 489 high, so its last row shifts by less than a millionth of a
        // pixel.
        painter.scale(1, 1.000000001);
        shadow.paint(painter, QRectF(card), radius);
    }
    QVERIFY2(largestDifference(whole, sliced) <= 2,
             qPrintable(QStringLiteral("differs by %1").arg(largestDifference(whole, sliced))));
    // And it is a shadow: dark under the card's bottom edge, nothing far from it.
    QVERIFY(qAlpha(sliced.pixel(card.center().x(), card.bottom() + 3)) > 0);
    // The image ends 39 rows below the card, so the row at 35 is still inside it and must be fully
    // transparent.
    QCOMPARE(qAlpha(sliced.pixel(card.center().x(), card.bottom() + 35)), 0);
}

KELVORA_WIDGET_TEST_MAIN(TestFramePainter)
#include "tst_frame_painter.moc"

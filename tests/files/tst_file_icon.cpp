/*
 * Checks how a file is sorted into a kind from its mime type and name, and how the icon of a kind
 * is painted. The first test is driven by a table: the data method adds one row per case, and Qt
 * Test runs the matching test once for each row. The second paints into an off-screen image and
 * judges the colours of single pixels, within limits that leave room for smoothed edges.
 */
#include "screens/projects/widgets/file_icon.h"
#include "support/program_look.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace kelvora;

// Makes the enum storable in a QVariant, which is how the test table carries a value from a row to
// the comparison.
Q_DECLARE_METATYPE(FileKind)

class TestFileIcon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kind_data();
    void kind();
    void paintsTheTintAndTheGlyphInTheKindsColour();
};

void TestFileIcon::kind_data() {
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileKind>("kind");
    QTest::newRow("upper-case pdf extension, generic type") << "application/octet-stream"
                                                            << "SCAN.PDF" << FileKind::pdf;
    // The blanks and capitals are deliberate: the row passes only if the type is trimmed and
    // compared without regard to case.
    QTest::newRow("pdf type, no extension") << " Application/PDF "
                                            << "scan" << FileKind::pdf;
    QTest::newRow("pdf type wins over image extension") << "application/pdf"
                                                        << "photo.jpg" << FileKind::pdf;
    QTest::newRow("word by extension") << ""
                                       << "letter.docx" << FileKind::word;
    QTest::newRow("word by type")
        << "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
        << "x" << FileKind::word;
    QTest::newRow("spreadsheet") << "application/vnd.ms-excel"
                                 << "a" << FileKind::spreadsheet;
    QTest::newRow("presentation") << ""
                                  << "deck.PPTX" << FileKind::presentation;
    QTest::newRow("archive only by extension") << "application/zip"
                                               << "a.7z" << FileKind::archive;
    QTest::newRow("zip type alone is not an archive") << "application/zip"
                                                      << "bundle" << FileKind::other;
    QTest::newRow("image type") << "image/heic"
                                << "photo.heic" << FileKind::image;
    // An image type is weaker than the extension of a kind tested before it, so scan.xlsx stays a
    // spreadsheet. A pdf type is stronger than an image extension, as the photo.jpg row shows.
    QTest::newRow("image type, earlier row's extension") << "image/png"
                                                         << "scan.xlsx" << FileKind::spreadsheet;
    QTest::newRow("image by extension") << ""
                                        << "a.webp" << FileKind::image;
    QTest::newRow("no dot, unlisted type") << "text/plain"
                                           << "README" << FileKind::other;
    QTest::newRow("last dot decides") << ""
                                      << "report.pdf.zip" << FileKind::archive;
    QTest::newRow("trailing dot") << ""
                                  << "file." << FileKind::other;
}

void TestFileIcon::kind() {
    QFETCH(QString, mimeType);
    QFETCH(QString, name);
    // Compares the result with the current row's "kind" column, so no separate fetch is needed.
    QTEST(FileIcon::kindFor(mimeType, name), "kind");
}

void TestFileIcon::paintsTheTintAndTheGlyphInTheKindsColour() {
    QImage image(58, 58, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before any pixel is read, so that all drawing has
        // reached the image.
        QPainter painter(&image);
        FileIcon::paint(painter, QRectF(0, 0, 58, 58), FileKind::pdf);
    }
    // The corner lies outside the rounded square; the middle is tinted red at 10 %.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
    // This point is at the top centre, inside the square but above the glyph. Red at 10 % over
    // white leaves the red channel near 255 and lowers green by at most 25.5, to about 230.
    const QColor edge = image.pixelColor(29, 3);
    QVERIFY2(edge.red() >= 250 && edge.green() < 245 && edge.green() > 220,
             qPrintable(edge.name()));
    // The glyph, at 0.52 of the size in the middle, is drawn in full red; nothing outside it.
    int strong = 0;
    int strongOutside = 0;
    for (int y = 0; y < 58; ++y)
        for (int x = 0; x < 58; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() < 120) {
                ++strong;
                // The glyph is 0.52 * 58 = 30.16 wide and so spans 13.92 to 44.08. Counting the
                // partly covered pixels, that is 13 to 44 on both axes.
                const bool inside = x >= 13 && x < 45 && y >= 13 && y < 45;
                strongOutside += inside ? 0 : 1;
            }
        }
    QVERIFY2(strong > 100, qPrintable(QString::number(strong)));
    QCOMPARE(strongOutside, 0);
}

KELVORA_WIDGET_TEST_MAIN(TestFileIcon)
#include "tst_file_icon.moc"

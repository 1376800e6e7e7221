#include "support/sample_documents.h"
#include "utils/document_kind.h"
#include "utils/preview_document.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;

Q_DECLARE_METATYPE(DocumentKind)

// The decision between the in-program preview and the default application, from a document's
// first bytes and its name.
class TestDocumentKind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decide_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("name");
        QTest::addColumn<DocumentKind>("kind");
        const QByteArray png = SampleDocuments::image(QSize(4, 4), Qt::red, "png");
        const QByteArray jpeg = SampleDocuments::image(QSize(4, 4), Qt::red, "jpeg");
        const QByteArray bmp = SampleDocuments::image(QSize(4, 4), Qt::red, "bmp");
        QTest::newRow("pdf") << QByteArray("%PDF-1.7\n%\xe2\xe3") << "a.pdf" << DocumentKind::pdf;
        QTest::newRow("pdf 2.0, no extension")
            << QByteArray("%PDF-2.0\n") << "scan" << DocumentKind::pdf;
        QTest::newRow("pdf after a preamble") << QByteArray(900, ' ') + "%PDF-1.4\n"
                                              << "a.bin" << DocumentKind::pdf;
        // Beyond the first kilobyte readers no longer look for it.
        QTest::newRow("pdf header too late") << QByteArray(1100, ' ') + "%PDF-1.4\n"
                                             << "a.docx" << DocumentKind::other;
        QTest::newRow("pdf header without a version")
            << QByteArray("%PDF-x.y") << "a.txt" << DocumentKind::other;
        QTest::newRow("pdf content, picture name")
            << QByteArray("%PDF-1.4") << "a.jpg" << DocumentKind::pdf;
        QTest::newRow("png") << png << "receipt.png" << DocumentKind::image;
        QTest::newRow("png named pdf") << png << "receipt.pdf" << DocumentKind::image;
        QTest::newRow("jpeg, no name") << jpeg << "" << DocumentKind::image;
        QTest::newRow("bmp") << bmp << "x" << DocumentKind::image;
        QTest::newRow("text starting BM")
            << QByteArray("BMW invoice for the car, 2024") << "invoice.txt" << DocumentKind::other;
        QTest::newRow("gif") << QByteArray("GIF89a\x01\x00\x01\x00") << "x" << DocumentKind::image;
        QTest::newRow("webp") << QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16) << "x"
                              << DocumentKind::image;
        QTest::newRow("riff that is audio")
            << QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16) << "a.wav" << DocumentKind::other;
        QTest::newRow("word document")
            << QByteArray("PK\x03\x04\x14\x00", 6) << "brief.docx" << DocumentKind::other;
        // Nothing recognisable in the bytes: the name decides.
        QTest::newRow("unknown bytes, pdf name")
            << QByteArray("bytes") << "S.PDF" << DocumentKind::pdf;
        QTest::newRow("unknown bytes, picture name")
            << QByteArray("bytes") << "a.JPEG" << DocumentKind::image;
        QTest::newRow("empty, pdf name with blank")
            << QByteArray() << "a.pdf " << DocumentKind::pdf;
        QTest::newRow("pdf.exe") << QByteArray("MZ\x90\x00", 4) << "report.pdf.exe"
                                 << DocumentKind::other;
    }
    void decide() {
        QFETCH(QByteArray, head);
        QFETCH(QString, name);
        QFETCH(DocumentKind, kind);
        QCOMPARE(DocumentKinds::decide(head, name), kind);
    }

    // Pictures decode from their own bytes whatever the name says, and a header that
    // announces more pixels than the bound is refused without decoding.
    void decodeImage() {
        const QByteArray png = SampleDocuments::image(QSize(30, 20), Qt::green, "png");
        QCOMPARE(PreviewDocument::decodeImage(png, "jpeg").size(), QSize(30, 20));
        QCOMPARE(PreviewDocument::decodeImage(png).pixelColor(3, 3), QColor(Qt::green));
        QVERIFY(PreviewDocument::decodeImage(QByteArray()).isNull());
        QVERIFY(PreviewDocument::decodeImage(png.left(40)).isNull());
        QVERIFY(PreviewDocument::decodeImage("%PDF-1.4", "png").isNull());
        // 9000 x 9000 is 81 million pixels, over the bound of 64 million; the header itself
        // is sound, so the refusal is the bound's.
        QVERIFY(
            PreviewDocument::decodeImage(SampleDocuments::pngClaiming(QSize(9000, 9000))).isNull());
        QBuffer claimed;
        claimed.setData(SampleDocuments::pngClaiming(QSize(9000, 9000)));
        claimed.open(QIODevice::ReadOnly);
        QCOMPARE(QImageReader(&claimed).size(), QSize(9000, 9000));
    }

    // A picture file over the bound is not read at all; a sparse file makes one cheaply.
    void largePictureFileIsRefused() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("huge.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(SampleDocuments::image(QSize(4, 4), Qt::red, "png"));
        QVERIFY(file.resize(PreviewDocument::maxImageFileBytes + 1));
        file.close();
        const PreviewDocument document = PreviewDocument::load(file.fileName());
        QCOMPARE(document.kind(), DocumentKind::image);
        QCOMPARE(document.failure(), PreviewDocument::Failure::tooLarge);
        QVERIFY(document.image().isNull());
        QCOMPARE(PreviewDocument::load(dir.filePath(QStringLiteral("gone.png"))).failure(),
                 PreviewDocument::Failure::missingFile);
    }
};

QTEST_GUILESS_MAIN(TestDocumentKind)
#include "tst_document_kind.moc"

#include "utils/safe_file_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSafeFileName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sanitize_data();
    void sanitize();
    void hostileNamesLandInsideTheFolder_data();
    void hostileNamesLandInsideTheFolder();
    void insideCheck_data();
    void insideCheck();
};

void TestSafeFileName::sanitize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary") << "قرارداد اجاره.pdf"
                              << "قرارداد اجاره.pdf";
    QTest::newRow("zero-width non-joiner kept") << "نامه‌ها.pdf"
                                                << "نامه‌ها.pdf";
    QTest::newRow("traversal") << "../../etc/passwd"
                               << "passwd";
    QTest::newRow("windows traversal") << "..\\..\\Windows\\win.ini"
                                       << "win.ini";
    QTest::newRow("absolute") << "/home/user/.ssh/authorized_keys"
                              << "authorized_keys";
    QTest::newRow("UNC") << "\\\\server\\share\\x.pdf"
                         << "x.pdf";
    QTest::newRow("drive relative") << "C:evil.exe"
                                    << "C_evil.exe";
    QTest::newRow("stream") << "a.pdf:hidden"
                            << "a.pdf_hidden";
    QTest::newRow("dot dot") << ".."
                             << "file";
    QTest::newRow("trailing separator") << "folder/"
                                        << "file";
    QTest::newRow("trailing dots and blanks") << "report.pdf. . "
                                              << "report.pdf";
    QTest::newRow("hidden file") << ".bashrc"
                                 << "bashrc";
    QTest::newRow("device") << "CON"
                            << "_CON";
    QTest::newRow("device with extension") << "nul.txt"
                                           << "_nul.txt";
    QTest::newRow("device with blank") << "com1 .pdf"
                                       << "_com1 .pdf";
    QTest::newRow("lpt superscript") << "LPT\u00B9"
                                     << "_LPT\u00B9";
    QTest::newRow("not a device") << "console.pdf"
                                  << "console.pdf";
    QTest::newRow("right-to-left override") << "invoice\u202Efdp.exe"
                                            << "invoicefdp.exe";
    QTest::newRow("isolates and marks") << "\u2067a\u2069\u200Fb\u061C.png"
                                        << "ab.png";
    QTest::newRow("controls") << QString("a\tb\nc") + QChar(0) + QString("d\u0085.pdf")
                              << "abcd.pdf";
    QTest::newRow("windows reserved") << "a<b>c|d?e*f\"g.pdf"
                                      << "a_b_c_d_e_f_g.pdf";
    QTest::newRow("only controls") << "\u202E\u202E\t"
                                   << "file";
    QTest::newRow("empty") << ""
                           << "file";
    QTest::newRow("blank") << "   "
                           << "file";
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x.pdf"
                                    << "x.pdf";
    QTest::newRow("astral kept") << "\U0001F4C4.pdf"
                                 << "\U0001F4C4.pdf";
}

void TestSafeFileName::sanitize() {
    QFETCH(QString, name);
    QTEST(SafeFileName::sanitize(name), "expected");
}

void TestSafeFileName::hostileNamesLandInsideTheFolder_data() {
    QTest::addColumn<QString>("name");
    const QStringList corpus = {"../x",
                                "../../../../../../tmp/x",
                                "..",
                                ".",
                                "...",
                                "/",
                                "\\",
                                "//",
                                "/etc/passwd",
                                "C:\\Windows\\System32\\x.dll",
                                "\\\\?\\C:\\x",
                                "\\\\server\\share",
                                "a/../../b",
                                "x/..",
                                "CON",
                                "aux.",
                                "PRN.tar.gz",
                                "con:",
                                "file.\u202Egpj.exe",
                                QString(QChar(0)),
                                QString(300, u'ب') + ".pdf",
                                QString(400, u'a'),
                                "a." + QString(40, u'x'),
                                QString(200, u'.') + "/" + QString(200, u'.'),
                                " .. / .. ",
                                "\u2028..\u2029",
                                QString(2000, QChar(0xDC00)),
                                "..\u200B",
                                "~",
                                "~/.bashrc",
                                "$HOME",
                                "%APPDATA%\\x"};
    for (int i = 0; i < corpus.size(); ++i)
        QTest::addRow("%d", i) << corpus.at(i);
}

// Every name becomes one ordinary file created directly inside the folder.
void TestSafeFileName::hostileNamesLandInsideTheFolder() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString safe = SafeFileName::sanitize(name);
    QVERIFY(!safe.isEmpty());
    QVERIFY2(safe.toUtf8().size() <= SafeFileName::maxUtf8Bytes, qPrintable(safe));
    QVERIFY(!safe.contains(u'/') && !safe.contains(u'\\') && !safe.contains(u':'));
    QVERIFY(safe != QLatin1String(".") && safe != QLatin1String(".."));
    const QString path = dir.path() + u'/' + safe;
    QVERIFY(SafeFileName::isInside(dir.path(), path));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{safe});
}

void TestSafeFileName::insideCheck_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");
    QTest::newRow("direct child") << "/data/case-1"
                                  << "/data/case-1/a.pdf" << true;
    QTest::newRow("trailing slash on folder") << "/data/case-1/"
                                              << "/data/case-1/a.pdf" << true;
    QTest::newRow("folder itself") << "/data/case-1"
                                   << "/data/case-1/" << false;
    QTest::newRow("sibling with common prefix") << "/data/case-1"
                                                << "/data/case-10/a" << false;
    QTest::newRow("escapes with ..") << "/data/case-1"
                                     << "/data/case-1/../case-2/a" << false;
    QTest::newRow("deeper") << "/data/case-1"
                            << "/data/case-1/sub/a" << false;
    QTest::newRow("dot segment stays") << "/data/case-1"
                                       << "/data/case-1/./a" << true;
    QTest::newRow("empty path") << "/data/case-1"
                                << "" << false;
}

void TestSafeFileName::insideCheck() {
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QTEST(SafeFileName::isInside(folder, path), "inside");
}

QTEST_GUILESS_MAIN(TestSafeFileName)
#include "tst_safe_file_name.moc"

/*
 * Runs Qt Test tables against the functions that turn a received file name into one fit for local
 * storage, and checks that the desktop opener refuses a program. One group compares exact results
 * of the name cleaner, while a second creates real files in a temporary folder to see where the
 * cleaned names land. Further tables cover the folder check, the choice of a final extension from
 * name and type, and the recognition of program extensions. The localName test feeds its result to
 * the program check, so a change to either can fail it.
 */
#include "platform/file_opener.h"
#include "utils/safe_file_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;

// Qt Test finds these private slots through the meta-object and calls them by name. A slot ending
// in _data fills the table for the slot of the same name without that suffix, which then runs once
// for each row, so the two names must stay paired.
class TestSafeFileName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sanitize_data();
    void sanitize();
    void hostileNamesLandInsideTheFolder_data();
    void hostileNamesLandInsideTheFolder();
    void insideCheck_data();
    void insideCheck();
    void localName_data();
    void localName();
    void executableNames_data();
    void executableNames();
    void desktopNeverOpensAProgram();
};

void TestSafeFileName::sanitize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary") << "قرارداد اجاره.pdf"
                              << "قرارداد اجاره.pdf";
    // This invisible joiner belongs to ordinary Persian spelling, so it must survive, unlike the
    // invisible direction marks further down that are dropped.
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
    // A colon becomes an underscore instead of cutting the name, so neither a drive prefix nor the
    // stream suffix in the next row keeps its meaning on Windows.
    QTest::newRow("drive relative") << "C:evil.exe"
                                    << "C_evil.exe";
    QTest::newRow("stream") << "a.pdf:hidden"
                            << "a.pdf_hidden";
    QTest::newRow("dot dot") << ".."
                             << "file";
    // Nothing follows the last separator, so the result is the fallback name and not the folder's
    // name.
    QTest::newRow("trailing separator") << "folder/"
                                        << "file";
    // Windows drops dots and blanks at the end of a name, so leaving them would make the stored
    // name differ from the one returned.
    QTest::newRow("trailing dots and blanks") << "report.pdf. . "
                                              << "report.pdf";
    QTest::newRow("hidden file") << ".bashrc"
                                 << "bashrc";
    QTest::newRow("device") << "CON"
                            << "_CON";
    QTest::newRow("device with extension") << "nul.txt"
                                           << "_nul.txt";
    // The blank before the extension does not hide the device: the part compared is "com1", yet
    // the blank itself stays in the result.
    QTest::newRow("device with blank") << "com1 .pdf"
                                       << "_com1 .pdf";
    // Windows also reserves LPT and COM names that end in a superscript one, two or three.
    QTest::newRow("lpt superscript") << "LPT\u00B9"
                                     << "_LPT\u00B9";
    QTest::newRow("not a device") << "console.pdf"
                                  << "console.pdf";
    QTest::newRow("right-to-left override") << "invoice\u202Efdp.exe"
                                            << "invoicefdp.exe";
    QTest::newRow("isolates and marks") << "\u2067a\u2069\u200Fb\u061C.png"
                                        << "ab.png";
    // The null is joined as a QChar because one inside a plain literal would end the string there.
    // Controls vanish without a replacement, including U+0085, which lies outside ASCII.
    QTest::newRow("controls") << QString("a\tb\nc") + QChar(0) + QString("d\u0085.pdf")
                              << "abcd.pdf";
    // Visible reserved characters are each replaced by one underscore, whereas controls and
    // direction marks are removed.
    QTest::newRow("windows reserved") << "a<b>c|d?e*f\"g.pdf"
                                      << "a_b_c_d_e_f_g.pdf";
    QTest::newRow("only controls") << "\u202E\u202E\t"
                                   << "file";
    QTest::newRow("empty") << ""
                           << "file";
    QTest::newRow("blank") << "   "
                           << "file";
    // Half of a surrogate pair has no valid UTF-8 form and is dropped; the next row shows that a
    // complete pair is kept.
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
    // Besides traversal and device names, the list stresses length. The 300 Arabic letters take
    // two bytes each in UTF-8, so with ".pdf" that name is 304 QChars but 604 bytes, which a limit
    // counted in characters would misjudge.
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
    // Rows are named by their index, so a failure reported for row 3 refers to the fourth entry of
    // the list.
    for (int i = 0; i < corpus.size(); ++i)
        QTest::addRow("%d", i) << corpus.at(i);
}

// Every name becomes one ordinary file created directly inside the folder.
void TestSafeFileName::hostileNamesLandInsideTheFolder() {
    QFETCH(QString, name);
    // Each row gets its own empty folder, which the exact listing at the end relies on.
    QTemporaryDir dir;
    const QString safe = SafeFileName::sanitize(name);
    QVERIFY(!safe.isEmpty());
    // The limit is measured in encoded bytes because many file systems limit names that way.
    QVERIFY2(safe.toUtf8().size() <= SafeFileName::maxUtf8Bytes, qPrintable(safe));
    QVERIFY(!safe.contains(u'/') && !safe.contains(u'\\') && !safe.contains(u':'));
    QVERIFY(safe != QLatin1String(".") && safe != QLatin1String(".."));
    const QString path = dir.path() + u'/' + safe;
    // The file does not exist yet, so the check has to give its answer from the path alone.
    QVERIFY(SafeFileName::isInside(dir.path(), path));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.close();
    // Comparing the whole listing catches a file that landed elsewhere, an extra one, or a name
    // the file system altered. Hidden entries are included so that a name with a leading dot would
    // not be missed.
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
    // "/data/case-10/a" starts with the text "/data/case-1", so a bare prefix comparison would
    // wrongly accept it.
    QTest::newRow("sibling with common prefix") << "/data/case-1"
                                                << "/data/case-10/a" << false;
    QTest::newRow("escapes with ..") << "/data/case-1"
                                     << "/data/case-1/../case-2/a" << false;
    // Inside means directly inside: a file in a subfolder is rejected.
    QTest::newRow("deeper") << "/data/case-1"
                            << "/data/case-1/sub/a" << false;
    // The dot segment resolves to the folder itself, so the file is still a direct child.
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

void TestSafeFileName::localName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("expected");
    const QString pdf = QStringLiteral("application/pdf");
    const QString unknown = QStringLiteral("application/octet-stream");
    // The expected name carries a single ".pdf", not "report.pdf.pdf".
    QTest::newRow("program behind a null")
        << QString("report") + QChar(0) + ".pdf.exe" << pdf << "report.pdf";
    QTest::newRow("agrees") << "report.pdf" << pdf << "report.pdf";
    QTest::newRow("program named as a PDF") << "report.exe" << pdf << "report.pdf";
    QTest::newRow("override hides the program")
        << "invoice\u202Efdp.exe" << pdf << "invoicefdp.pdf";
    QTest::newRow("case kept") << "photo.PNG"
                               << "image/png"
                               << "photo.PNG";
    QTest::newRow("other image type") << "photo.jpg"
                                      << "image/png"
                                      << "photo.png";
    // Either spelling of the JPEG extension agrees with the type, so the one given is kept and not
    // rewritten to "jpg".
    QTest::newRow("alias of the type") << "scan.jpeg"
                                       << "image/jpeg"
                                       << "scan.jpeg";
    QTest::newRow("type in capitals") << "a.pdf"
                                      << "Application/PDF"
                                      << "a.pdf";
    QTest::newRow("type says nothing") << "x.pdf" << unknown << "x.pdf";
    QTest::newRow("type says nothing, program") << "x.exe" << unknown << "x";
    // Without a usable type, removing only ".lnk" would leave "setup.msi", still a program, so
    // both extensions must go.
    QTest::newRow("two programs") << "setup.msi.lnk" << unknown << "setup";
    QTest::newRow("not allowed, type not allowed") << "notes.txt"
                                                   << "text/plain"
                                                   << "notes";
    QTest::newRow("script as a script") << "x.js"
                                        << "text/javascript"
                                        << "x";
    QTest::newRow("trailing dots") << "a.pdf. . " << pdf << "a.pdf";
    QTest::newRow("no extension") << "قرارداد" << pdf << "قرارداد.pdf";
    // With its leading dot gone, "exe" is the base name and no longer an extension, so ".pdf" is
    // added to it.
    QTest::newRow("only an extension") << ".exe" << pdf << "exe.pdf";
    // Only the last extension is replaced. The inner ".exe" may stay because the final ".pdf"
    // decides how the file is treated.
    QTest::newRow("program behind a PDF") << "a.exe.bat" << pdf << "a.exe.pdf";
}

// The final extension of a stored file always agrees with what the record says it is.
void TestSafeFileName::localName() {
    QFETCH(QString, name);
    QFETCH(QString, mimeType);
    // Text and script types are absent here, which is why "notes.txt" loses its extension even
    // though its type matches.
    const QStringList allowed = {"jpg", "jpeg", "png", "webp", "gif", "pdf"};
    const QString local = SafeFileName::localName(name, mimeType, allowed);
    QTEST(local, "expected");
    QVERIFY(!SafeFileName::isExecutable(local));
    // Even a server that allows programs gets no program.
    QVERIFY(!SafeFileName::isExecutable(
        SafeFileName::localName(name, mimeType, allowed + QStringList{"exe", "bat", "lnk", "js"})));
}

void TestSafeFileName::executableNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("executable");
    for (const char *extension :
         {"exe", "bat", "cmd", "com", "scr", "msi",     "ps1", "vbs",      "js",  "jar", "lnk",
          "pif", "hta", "reg", "cpl", "url", "desktop", "sh",  "appimage", "app", "dmg"})
        QTest::addRow("%s", extension) << QStringLiteral("a.") + QLatin1String(extension) << true;
    // These rows fix the rule: the last extension of the last path part decides, ignoring case and
    // any dots or blanks at the end. So "a.exe.pdf" is no program, and the dot in the folder
    // "x.exe" does not count.
    QTest::newRow("capitals") << "REPORT.EXE" << true;
    QTest::newRow("trailing dot") << "a.exe." << true;
    QTest::newRow("trailing blanks") << "a.exe  " << true;
    QTest::newRow("double extension") << "a.pdf.exe" << true;
    QTest::newRow("only an extension") << ".exe" << true;
    QTest::newRow("in a folder") << "/tmp/x.y/a.cmd" << true;
    QTest::newRow("program first") << "a.exe.pdf" << false;
    QTest::newRow("pdf") << "a.pdf" << false;
    QTest::newRow("image") << "a.jpeg" << false;
    // A dot is required, so "exe" alone is not a program although ".exe" is.
    QTest::newRow("word alone") << "exe" << false;
    QTest::newRow("folder with a dot") << "/tmp/x.exe/report" << false;
    QTest::newRow("near miss") << "a.exe1" << false;
}

void TestSafeFileName::executableNames() {
    QFETCH(QString, name);
    QTEST(SafeFileName::isExecutable(name), "executable");
}

// The desktop opener refuses a program before it asks the system to open anything.
void TestSafeFileName::desktopNeverOpensAProgram() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf.exe"));
    // A real, readable file is created so that a refusal cannot be put down to a missing path.
    // "MZ" is how Windows executables begin.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("MZ");
    file.close();
    QVERIFY(!DesktopFileOpener().open(path));
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSafeFileName)
#include "tst_safe_file_name.moc"

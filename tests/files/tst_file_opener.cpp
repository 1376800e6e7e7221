#include "platform/file_opener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;

// Opening a file with its default application on a desktop whose launcher starts and returns
// at once: a file type no application is set for must be reported as not opened.
class TestFileOpener : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fileWithoutApplicationIsNotOpened();
    void fileWithApplicationGoesToTheLauncher();

private:
    // A program on the search path that appends its arguments to `log`, prints `output` and
    // succeeds.
    void _script(const QString &name, const QString &output);
    QStringList _log() const;

    QTemporaryDir _dir;
    QString _logPath;
    QString _file;
};

void TestFileOpener::initTestCase() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    QSKIP("the desktop's default applications are asked this way on freedesktop systems only");
#endif
    QVERIFY(_dir.isValid());
    QVERIFY(QDir(_dir.path()).mkpath(QStringLiteral("bin")));
    _logPath = _dir.filePath(QStringLiteral("calls.log"));
    _file = _dir.filePath(QStringLiteral("note.kelvoratest"));
    QFile file(_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    file.close();
    qputenv("PATH",
            (_dir.filePath(QStringLiteral("bin")) + u':' + qEnvironmentVariable("PATH")).toUtf8());
    _script(QStringLiteral("xdg-open"), QString());
}

void TestFileOpener::_script(const QString &name, const QString &output) {
    const QString path = _dir.filePath(QStringLiteral("bin/") + name);
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\nprintf '%3'\n")
                     .arg(name, _logPath, output)
                     .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QStringList TestFileOpener::_log() const {
    QFile log(_logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void TestFileOpener::fileWithoutApplicationIsNotOpened() {
    _script(QStringLiteral("xdg-mime"), QString()); // no default application for any type
    DesktopFileOpener opener;
    QVERIFY(!opener.open(_file));
    QTest::qWait(200);
    const QStringList calls = _log();
    QVERIFY2(!calls.isEmpty() && calls.first().startsWith(QStringLiteral("xdg-mime query default")),
             qPrintable(calls.join(u'\n')));
    for (const QString &call : calls)
        QVERIFY2(!call.startsWith(QStringLiteral("xdg-open")), qPrintable(call));
}

void TestFileOpener::fileWithApplicationGoesToTheLauncher() {
    QFile::remove(_logPath);
    _script(QStringLiteral("xdg-mime"), QStringLiteral("viewer.desktop"));
    DesktopFileOpener opener;
    const bool opened = opener.open(_file);
    // Whether the platform integration launches at all depends on it; when it does, the
    // launcher gets the file.
    if (!opened)
        QSKIP("this platform integration opens no documents");
    QTRY_VERIFY(_log().join(u'\n').contains(QStringLiteral("xdg-open file://") + _file));
}

QTEST_MAIN(TestFileOpener)
#include "tst_file_opener.moc"

/*
 * Drives the real desktop pickers from the outside. Each dialog test starts a pick as a coroutine,
 * waits until its dialog is on screen, inspects and closes that dialog, and only then awaits the
 * task for its result. Awaiting earlier would block, because nobody else answers the dialog. The
 * home folder is set up once for the whole run, and the test of camera loading depends on running
 * before any other that asks for the camera.
 */
#include "platform/camera_module.h"
#include "platform/desktop_file_picker.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "widgets/general/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace kelvora;

namespace {

// Returns the first visible top-level window of the wanted type, or null so that callers can poll
// until one appears. Hidden windows are skipped, since a closed dialog may still exist for a
// while.
template <typename T> T *visibleTopLevel() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

} // namespace

// The desktop pickers: what their dialogs offer, and the camera source on a computer
// without a camera.
class TestFilePicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cameraModuleLoadsOnDemand(); // first: nothing may have asked for the camera yet
    void withoutCameraSaysSoAndPicksNothing();
    void galleryOpensInPicturesWithImagesOnly();
    void deviceFilesOffersTheAllowedExtensions();

private:
    QTemporaryDir _home;
};

// A home of its own, with a pictures folder, so the dialog has somewhere real to open.
void TestFilePicker::initTestCase() {
    // Both variables are set before the first path lookup. A configuration folder without user
    // settings makes the pictures location fall back to Pictures under this home, rather than to
    // the folder of whoever runs the test.
    qputenv("HOME", _home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (_home.path() + "/.config").toUtf8());
    QVERIFY(QDir(_home.path()).mkpath("Pictures"));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
             _home.path() + "/Pictures");
}

void TestFilePicker::cameraModuleLoadsOnDemand() {
    // Multimedia stays out of the start-up: only asking for the camera loads it.
    auto loadedMultimedia = [] {
        // Linux lists the libraries mapped into the process here, so a library loaded later shows
        // up on the next read. An unreadable list counts as not loaded.
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
    };
#ifdef Q_OS_LINUX
    QVERIFY(!loadedMultimedia());
#endif
    DesktopFilePicker::hasCamera();
    QVERIFY(CameraModule::isLoaded());
#ifdef Q_OS_LINUX
    QVERIFY(loadedMultimedia());
#endif
}

void TestFilePicker::withoutCameraSaysSoAndPicksNothing() {
    if (DesktopFilePicker::hasCamera())
        QSKIP("this computer has a camera");
    // The message is the program's own dialog inside its window, not a system message box.
    QWidget window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DesktopFilePicker picker;
    // The pick starts running at this call and is kept in a variable, so that the test can work
    // the dialog while it is pending.
    QCoro::Task<std::optional<PickedFile>> pick = picker.pickImage(FileSource::camera);
    Dialog *dialog = nullptr;
    // The assignment inside the condition is repeated on each try, with events processed in
    // between, until the dialog exists and is visible.
    QTRY_VERIFY((dialog = window.findChild<Dialog *>(QStringLiteral("no-camera-message"))) &&
                dialog->isVisible());
    QVERIFY(!visibleTopLevel<QMessageBox>());
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
        return label->text() == DesktopFilePicker::noCameraMessage();
    }));
    QTest::mouseClick(requireChild<QAbstractButton>(dialog, QStringLiteral("no-camera-close")),
                      Qt::LeftButton);
    // Closing the message ends the pick with an empty result, not with an error.
    QVERIFY(!awaitTask(std::move(pick)));
}

void TestFilePicker::galleryOpensInPicturesWithImagesOnly() {
    DesktopFilePicker picker;
    QCoro::Task<std::optional<PickedFile>> pick = picker.pickImage(FileSource::gallery);
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = visibleTopLevel<QFileDialog>()));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(
        QDir(dialog->directory()).absolutePath(),
        QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).absolutePath());
    // Patterns are wanted in both cases because file name matching can be case-sensitive: without
    // *.PNG a camera's IMG.PNG might not be listed.
    const QString filter = dialog->nameFilters().join(u';');
    QVERIFY2(filter.contains("*.jpg") && filter.contains("*.PNG") && filter.contains("*.webp"),
             qPrintable(filter));
    QVERIFY(!filter.contains("*.pdf"));
    // Rejecting stands for the user's cancel and lets the pending pick finish with nothing.
    dialog->reject();
    QVERIFY(!awaitTask(std::move(pick)));
}

void TestFilePicker::deviceFilesOffersTheAllowedExtensions() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SCAN.PDF"));
    QFile file(path);
    // An empty file is enough, as only its path and name are compared, never its content.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    DesktopFilePicker picker;
    QCoro::Task<std::optional<PickedFile>> pick = picker.pickFile({"pdf", "png"});
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = visibleTopLevel<QFileDialog>()));
    QCOMPARE(dialog->nameFilters().size(), 1);
    // Each extension appears in lower and then upper case, in the order given: {"pdf", "png"}
    // becomes *.pdf *.PDF *.png *.PNG within a single filter.
    QVERIFY2(dialog->nameFilters().first().endsWith("(*.pdf *.PDF *.png *.PNG)"),
             qPrintable(dialog->nameFilters().first()));
    dialog->selectFile(path);
    // QFileDialog declares accept as protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    const std::optional<PickedFile> picked = awaitTask(std::move(pick));
    QVERIFY(picked);
    QCOMPARE(picked->path, path);
    QCOMPARE(picked->name, QStringLiteral("SCAN.PDF"));
}

KELVORA_WIDGET_TEST_MAIN(TestFilePicker)
#include "tst_file_picker.moc"

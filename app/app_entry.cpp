#include "app_entry.h"

#include "features/remote/startup_gate.h"
#include "my_app.h"
#include "platform/desktop_file_picker.h"
#include "platform/desktop_reminder_tray.h"
#include "screens/home/session_reminder_notifier.h"
#include "screens/register_screens.h"
#include "services/app_theme_service.h"
#include "utils/diagnostics.h"
#include "widgets/general/app_fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>

namespace kelvora {

namespace {

// Qt's own Persian texts (standard dialogs, context menus), installed once per process.
void installTranslations() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    auto *translator = new QTranslator(qApp);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QStringLiteral(KELVORA_TRANSLATIONS_DIR)}) {
        if (translator->load(persian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    qCWarning(lcApp) << "Persian Qt translations not found";
    delete translator;
}

} // namespace

namespace AppEntry {

void prepareProcess() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    // Every local date and time (each case's dates as a list is read) asks the C library for
    // the zone's offset; with TZ unset it looks at /etc/localtime again on every call, which
    // made up a large part of reading a list of 2,000 cases. Naming the same system zone explicitly
    // lets it read the file once. Qt reads ":/etc/localtime" as the system zone too.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

void configureApplication() {
    // The display name stays on MyApp: setting it would change the window title on some
    // platforms, and the host names the window.
    QGuiApplication::setApplicationName(QStringLiteral("kelvora"));
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    installTranslations();
}

void main(QWidget *window, const QStringList &arguments) {
    Q_UNUSED(arguments);
    Diagnostics::configure();
    AppFonts::deferRegistrationUntilFirstFrame(applicationFontPixelSize);
    configureApplication();
    // Every pick goes through the desktop's file dialogs and its camera.
    FilePicker::setInstance(std::make_shared<DesktopFilePicker>());
    // Exported documents go where the desktop's save dialog says.

    registerScreens();
    // A screen nobody registered would show as a blank page somewhere in the program.
    if (const QStringList missing = unregisteredScreens(); !missing.isEmpty())
        qFatal("No screen registered for: %s", qPrintable(missing.join(QStringLiteral(", "))));

    // The store is synchronous, so this returns without spinning an event loop.
    QCoro::waitFor(AppThemeService::instance().load());

    QLayout *layout = window->layout();
    if (!layout) {
        layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Session reminders go to the system tray while the program runs; the loaded case list
    // feeds them.
    SessionReminderNotifier::setInstance(
        new SessionReminderNotifier(new DesktopReminderTray, window));

    auto *app = new MyApp(window);
    app->setHome(new StartupGate);
    layout->addWidget(app);
}

} // namespace AppEntry

} // namespace kelvora

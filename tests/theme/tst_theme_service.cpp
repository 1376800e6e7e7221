/*
 * Checks that the theme service and the preference store agree on the theme mode. One test stores
 * text under theme_mode and lets load() turn it into a mode; the other drives setThemeMode() and
 * watches the store from inside the change signal. The service instance is shared by all rows,
 * while init() points the store at a file before each.
 */
#include "services/StorageServices/preference_store.h"
#include "services/app_theme_service.h"

#include <QCoroTask>
#include <QtTest>

using namespace kelvora;

Q_DECLARE_METATYPE(ThemeMode)

class TestThemeService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void loadReadsExactValues_data();
    void loadReadsExactValues();
    void setThemeModeStoresBeforeNotifying();

private:
    QTemporaryDir _dir;
};

void TestThemeService::init() {
    QVERIFY(_dir.isValid());
    // Row names differ, so each row gets its own file and "absent" finds no theme_mode left by an
    // earlier row.
    PreferenceStore::instance().useFile(
        _dir.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentDataTag())));
}

void TestThemeService::loadReadsExactValues_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<ThemeMode>("expected");
    // Each row starts from the mode the row before left, so a missing reset shows up too.
    QTest::newRow("dark") << std::optional<QString>(QStringLiteral("dark")) << ThemeMode::dark;
    QTest::newRow("absent") << std::optional<QString>() << ThemeMode::system;
    QTest::newRow("light") << std::optional<QString>(QStringLiteral("light")) << ThemeMode::light;
    QTest::newRow("empty") << std::optional<QString>(QString()) << ThemeMode::system;
    QTest::newRow("dark again") << std::optional<QString>(QStringLiteral("dark"))
                                << ThemeMode::dark;
    // The match is case-sensitive and, as the padded row shows, does not trim.
    QTest::newRow("capitalised") << std::optional<QString>(QStringLiteral("Dark"))
                                 << ThemeMode::system;
    QTest::newRow("night") << std::optional<QString>(QStringLiteral("night")) << ThemeMode::system;
    QTest::newRow("padded") << std::optional<QString>(QStringLiteral(" light"))
                            << ThemeMode::system;
    QTest::newRow("system") << std::optional<QString>(QStringLiteral("system"))
                            << ThemeMode::system;
}

void TestThemeService::loadReadsExactValues() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(ThemeMode, expected);
    if (stored)
        PreferenceStore::instance().setString(QStringLiteral("theme_mode"), *stored);
    QSignalSpy changes(&AppThemeService::instance(), &AppThemeService::themeModeChanged);
    const ThemeMode before = AppThemeService::instance().themeMode();

    auto task = AppThemeService::instance().load();
    QVERIFY(task.isReady()); // complete before the first frame, without an event loop
    QCOMPARE(AppThemeService::instance().themeMode(), expected);
    // The count depends on the mode before loading: "absent" goes from dark to system and signals
    // once, while "night" follows another system row and must stay silent.
    QCOMPARE(changes.count(), before == expected ? 0 : 1);
}

void TestThemeService::setThemeModeStoresBeforeNotifying() {
    AppThemeService &service = AppThemeService::instance();
    // Starts from light before connecting, so the switch to dark is a real change and this call is
    // not recorded.
    QCoro::waitFor(service.setThemeMode(ThemeMode::light));

    QStringList seenInStore;
    QList<ThemeMode> seenModes;
    auto connection =
        connect(&service, &AppThemeService::themeModeChanged, this, [&](ThemeMode mode) {
            seenModes << mode;
            // Read during the notification: if the store were written afterwards, "light" would
            // still be seen here for dark.
            seenInStore << PreferenceStore::instance()
                               .getString(QStringLiteral("theme_mode"))
                               .value_or(QStringLiteral("<none>"));
        });
    QCoro::waitFor(service.setThemeMode(ThemeMode::dark));
    QCoro::waitFor(service.setThemeMode(ThemeMode::dark)); // no change: no notification
    QCoro::waitFor(service.setThemeMode(ThemeMode::system));
    // The lambda holds references to the two local lists, and the loop below changes the mode
    // again.
    disconnect(connection);

    QCOMPARE(seenModes, (QList<ThemeMode>{ThemeMode::dark, ThemeMode::system}));
    QCOMPARE(seenInStore, (QStringList{QStringLiteral("dark"), QStringLiteral("system")}));
    QCOMPARE(service.themeMode(), ThemeMode::system);

    // What was written reads back as the same mode.
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark, ThemeMode::system}) {
        QCoro::waitFor(service.setThemeMode(mode));
        // The service already holds the mode, so a load() that misread the stored light or dark
        // would show as a change.
        QCoro::waitFor(service.load());
        QCOMPARE(service.themeMode(), mode);
    }
}

QTEST_GUILESS_MAIN(TestThemeService)
#include "tst_theme_service.moc"

#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/home/home_tab.h"
#include "screens/laws/legal_search_screen.h"
#include "screens/register_screens.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/app_style.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kelvora;

namespace {

QByteArray ok(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// How each text and icon of a screen looks: the colour of every label's text, and every
// label's and field action's picture, in the order of the widget tree.
QStringList looks(QWidget *root) {
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(root))
            continue;
        const QString what =
            label->objectName().isEmpty() ? label->text().left(24) : label->objectName();
        out << what + QStringLiteral(" text ") +
                   label->palette().color(label->foregroundRole()).name(QColor::HexArgb);
        const QPixmap picture = label->pixmap();
        if (!picture.isNull())
            out << what + QStringLiteral(" picture ") +
                       QString::number(qHashBits(picture.toImage().constBits(),
                                                 size_t(picture.toImage().sizeInBytes())));
    }
    for (QLineEdit *field : root->findChildren<QLineEdit *>())
        for (QAction *action : field->actions())
            out << field->objectName() + QStringLiteral(" action ") +
                       QString::number(action->icon().pixmap(20).toImage().pixel(10, 10), 16);
    return out;
}

} // namespace

// A theme change at run time gives every open screen the colours it would have had if it had
// been built in the new theme: nothing keeps a colour of the theme it was built in.
class TestThemeSwitch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void screenAfterSwitchLooksAsIfBuiltInIt_data();
    void screenAfterSwitchLooksAsIfBuiltInIt();

private:
    void _setTheme(bool dark);
    // A window with the screen `make` builds, shown and loaded.
    std::unique_ptr<Navigator> _open(const std::function<QWidget *()> &make);

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
};

void TestThemeSwitch::initTestCase() {
    // What the program sets up at start.
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::registerStartupFonts();
    registerScreens();
    QCOMPARE(unregisteredScreens(), QStringList());
}

void TestThemeSwitch::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    _server->on(QStringLiteral("/home/dashboard"), [](const RecordedRequest &) {
        return ScriptedResponse{
            200, ok(R"({"totalCases":2,"lastCases":[{"id":1,"title":"مطالبه وجه چک",)"
                    R"("status":"InProgress"}]})")};
    });
    _server->on(QStringLiteral("/LegalSearch/history"), [](const RecordedRequest &) {
        return ScriptedResponse{200, ok(R"({"count":1,"items":[{"id":1,"queryText":"اجاره"}]})")};
    });
    _server->on(QStringLiteral("/LawLibrary/laws"), [](const RecordedRequest &) {
        return ScriptedResponse{200, ok(R"([{"id":1,"title":"قانون مدنی","articleCount":3}])")};
    });
}

void TestThemeSwitch::cleanup() {
    _server.reset();
    _stores.reset();
    _setTheme(false);
    qApp->setStyleSheet(QString());
}

void TestThemeSwitch::_setTheme(bool dark) {
    // As the program applies a theme: the theme in force, then the style and its sheet.
    const Theme theme = dark ? ThemeConfigs::getDarkThemeData() : ThemeConfigs::getLightThemeData();
    CurrentTheme::instance().set(theme);
    AppStyle::apply(theme);
    QCoreApplication::processEvents();
}

std::unique_ptr<Navigator> TestThemeSwitch::_open(const std::function<QWidget *()> &make) {
    auto window = std::make_unique<Navigator>();
    window->resize(1000, 800);
    window->push(new Page(make()));
    window->show();
    [&] {
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }();
    // Until the answers are in and shown.
    QTest::qWait(300);
    return window;
}

void TestThemeSwitch::screenAfterSwitchLooksAsIfBuiltInIt_data() {
    QTest::addColumn<std::function<QWidget *()>>("make");
    QTest::addColumn<int>("tab"); // a segment to choose first, -1: none
    QTest::newRow("dashboard") << std::function<QWidget *()>([] { return new HomeTab; }) << -1;
    QTest::newRow("law library") << std::function<QWidget *()>([] { return new LegalSearchScreen; })
                                 << 0;
    QTest::newRow("topic search") << std::function<QWidget *()>([] {
        return new LegalSearchScreen;
    }) << 1;
}

void TestThemeSwitch::screenAfterSwitchLooksAsIfBuiltInIt() {
    QFETCH(std::function<QWidget *()>, make);
    QFETCH(int, tab);
    const auto chooseTab = [tab](QWidget *window) {
        if (tab < 0)
            return;
        auto *segment =
            window->findChild<QAbstractButton *>(QStringLiteral("legal-search-tab-%1").arg(tab));
        QVERIFY(segment);
        QTest::mouseClick(segment, Qt::LeftButton);
        QTest::qWait(100);
    };

    _setTheme(true);
    std::unique_ptr<Navigator> builtDark = _open(make);
    chooseTab(builtDark.get());
    const QStringList expected = looks(builtDark.get());
    builtDark.reset();

    _setTheme(false);
    std::unique_ptr<Navigator> switched = _open(make);
    chooseTab(switched.get());
    const QStringList light = looks(switched.get());
    _setTheme(true);
    const QStringList afterSwitch = looks(switched.get());
    // For a person to look at: the screen after the switch.
    if (const QString folder = qEnvironmentVariable("KELVORA_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        switched->grab().save(QDir(folder).filePath(
            QStringLiteral("switched-to-dark-%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));
    }

    QVERIFY(expected.size() > 3);
    QCOMPARE(afterSwitch.size(), expected.size());
    QVERIFY(light != expected); // the two themes differ at all, so the comparison means something
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(afterSwitch[i], expected[i]);
}

QTEST_MAIN(TestThemeSwitch)
#include "tst_theme_switch.moc"

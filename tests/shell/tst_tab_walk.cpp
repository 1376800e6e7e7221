#include "audit/audit_data.h"
#include "features/remote/remote_app_config.h"
#include "my_app.h"
#include "screens/home/home_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/projects/case_files_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/widgets/timeline_focus_cursor.h"
#include "screens/projects/widgets/timeline_item_card.h"
#include "screens/projects/widgets/timeline_list_view.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/app_theme_service.h"
#include "services/auth_session_service.h"
#include "services/notification_state.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/item_view_focus.h"
#include "widgets/general/navigator.h"
#include "widgets/general/progress_spinner.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kelvora;

namespace {

// One place Tab stops at: a widget, an item of a list, or a button of a painted card.
struct Stop {
    QPointer<QWidget> widget;
    QString part; // the item or card button; empty for a plain widget
    QRect rect;   // in window coordinates
    QString name; // what assistive technologies announce

    QString key() const {
        return QString::number(quintptr(widget.data()), 16) + QLatin1Char('/') + part;
    }
    QString describe() const {
        if (!widget)
            return QStringLiteral("(gone)");
        return QStringLiteral("%1 \"%2\" %3 [%4,%5 %6x%7]")
            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), part)
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height());
    }
};

QString accessibleName(QObject *object) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Where the focus is now, as a stop.
Stop currentStop(QWidget *window) {
    Stop stop;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        return stop;
    stop.widget = focus;
    stop.rect = QRect(focus->mapTo(window, QPoint(0, 0)), focus->size());
    stop.name = accessibleName(focus);
    if (auto *view = qobject_cast<QAbstractItemView *>(focus);
        view && ItemViewFocus::isAttached(view) && view->currentIndex().isValid()) {
        const QModelIndex index = view->currentIndex();
        stop.part = QStringLiteral("row %1").arg(index.row());
        const QRect item = view->visualRect(index);
        stop.rect = QRect(view->viewport()->mapTo(window, item.topLeft()), item.size());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
        QAccessibleInterface *child = iface ? iface->focusChild() : nullptr;
        stop.name = child ? child->text(QAccessible::Name) : QString();
    } else if (auto *cursor = qobject_cast<TimelineFocusCursor *>(focus)) {
        stop.part =
            QStringLiteral("card %1 button %2").arg(cursor->row()).arg(int(cursor->target()));
    } else if (auto *card = qobject_cast<TimelineItemCard *>(focus)) {
        stop.part = QStringLiteral("button %1").arg(int(card->focusedTarget()));
        const QRect button = card->cardLayout().targetRect(card->focusedTarget()).toAlignedRect();
        stop.rect = QRect(card->mapTo(window, button.topLeft()), button.size());
    }
    return stop;
}

// Every stop Tab should reach in `root`: each shown, enabled control that takes the focus
// with Tab, each item of a list made reachable item by item, each button of a painted card.
QSet<QString> expectedStops(QWidget *root) {
    QSet<QString> keys;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        const QString base = QString::number(quintptr(widget), 16) + QLatin1Char('/');
        if (auto *view = qobject_cast<QAbstractItemView *>(widget);
            view && ItemViewFocus::isAttached(view) && view->model() &&
            view->model()->rowCount(view->rootIndex()) > 0) {
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                keys.insert(base + QStringLiteral("row %1").arg(row));
        } else if (auto *cursor = qobject_cast<TimelineFocusCursor *>(widget)) {
            auto *list = qobject_cast<TimelineListView *>(cursor->parentWidget()->parentWidget());
            for (int row = 0; list && row < list->rows().size(); ++row)
                for (auto target : TimelineFocusCursor::targetsOf(list->rowLayout(row)))
                    keys.insert(base +
                                QStringLiteral("card %1 button %2").arg(row).arg(int(target)));
        } else if (auto *card = qobject_cast<TimelineItemCard *>(widget)) {
            for (auto target : TimelineFocusCursor::targetsOf(card->cardLayout()))
                keys.insert(base + QStringLiteral("button %1").arg(int(target)));
        } else {
            keys.insert(base);
        }
    }
    return keys;
}

// Whether `next` may follow `previous` in right-to-left reading order: further along the same
// line (to the left), on a later line, or at the top of a column further left.
bool followsInReadingOrder(const QRect &previous, const QRect &next) {
    constexpr int slack = 4;
    const bool sameLine =
        next.top() < previous.bottom() - slack && next.bottom() > previous.top() + slack;
    if (sameLine)
        return next.center().x() < previous.center().x() + slack;
    if (next.top() >= previous.top() - slack)
        return true;
    return next.right() <= previous.left() + slack; // a new column, to the left
}

// How many pixels differ clearly between two grabs of the same place.
int changedPixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                    std::abs(p.blue() - q.blue()) >
                60)
                ++changed;
        }
    return changed;
}

} // namespace

class TestTabWalk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() {
        awaitTask(AppThemeService::instance().setThemeMode(ThemeMode::light));
        ProgramLook::setTheme(false);
    }

    void everyControlOnceInReadingOrderWithRingAndName_data();
    void everyControlOnceInReadingOrderWithRingAndName();

private:
    void _settle(int maxMs = 4000);
    QRect _inWindow(const QRect &rect) const { return rect.intersected(_window->rect()); }

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<QWidget> _window;
    Navigator *_root = nullptr;
};

using Open = std::function<Page *()>;
Q_DECLARE_METATYPE(Open)

void TestTabWalk::initTestCase() {
    QApplication::setCursorFlashTime(0); // a steady caret, so grabs compare
}

void TestTabWalk::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    _server->setDefaultResponse({200, R"({"isSuccess":true,"data":null})"});
    AuditData::serveAll(*_server);
    RemoteAppConfig::instance().resetForTesting();
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    NotificationState::instance().resetForTesting();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    user.firstName = AuditData::longFirstName;
    user.lastName = AuditData::longLastName;
    user.phoneNumber = QStringLiteral("09121234567");
    awaitTask(UserStorageService().saveUser(user));
}

void TestTabWalk::cleanup() {
    _window.reset();
    _root = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
}

void TestTabWalk::_settle(int maxMs) {
    QElapsedTimer timer;
    timer.start();
    int lastCount = -1;
    int quiet = 0;
    while (timer.elapsed() < maxMs) {
        QTest::qWait(40);
        bool spinning = false;
        for (const ProgressSpinner *spinner : _window->findChildren<ProgressSpinner *>())
            spinning = spinning || (spinner->isVisible() && spinner->isSpinning());
        const int count = _server->requestCount();
        if (!spinning && count == lastCount) {
            if (++quiet >= 7)
                return;
        } else {
            quiet = 0;
        }
        lastCount = count;
    }
}

void TestTabWalk::everyControlOnceInReadingOrderWithRingAndName_data() {
    QTest::addColumn<Open>("open");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    ProjectModel project;
    project.id = 7;
    project.title = AuditData::longCaseTitle;
    const auto section = [](int index) -> Open {
        return [index] {
            auto *home = new HomeScreen;
            QTimer::singleShot(0, home, [home, index] { home->showTab(index); });
            return home;
        };
    };
    struct Screen {
        const char *name;
        Open open;
        int width = 1000;
    };
    const QList<Screen> screens = {
        {"dashboard", section(HomeScreen::dashboard)},
        {"case list", section(HomeScreen::cases)},
        {"law library", section(HomeScreen::legalSearch)},
        {"profile", section(HomeScreen::profile)},
        {"case timeline",
         [project] {
             return new ProjectDetailTimelineScreen(project);
         }},
        // Narrow: the overview with the latest event's card, its buttons painted.
        {"case overview narrow", [project] { return new ProjectDetailTimelineScreen(project); },
         600},
        {"case files",
         [] {
             return new CaseFilesScreen(7, AuditData::longCaseTitle);
         }},
        {"notifications",
         [] {
             return new NotificationsScreen;
         }},
    };
    for (const Screen &screen : screens)
        for (bool dark : {false, true})
            QTest::addRow("%s, %s", screen.name, dark ? "dark" : "light")
                << screen.open << dark << screen.width;
}

void TestTabWalk::everyControlOnceInReadingOrderWithRingAndName() {
    QFETCH(Open, open);
    QFETCH(bool, dark);
    QFETCH(int, width);
    // The program's own way into a theme: the stored mode, which the root component applies.
    awaitTask(AppThemeService::instance().setThemeMode(dark ? ThemeMode::dark : ThemeMode::light));

    _window = std::make_unique<QWidget>();
    _window->resize(width, 900);
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *app = new MyApp(_window.get());
    layout->addWidget(app);
    _root = new Navigator;
    app->setHome(_root);
    _root->push(open());
    _window->show();
    QVERIFY(app->isDarkApplied() == dark);
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
    _settle();

    const QSet<QString> expected = expectedStops(_window.get());
    QVERIFY(!expected.isEmpty());

    // From the top: nothing focused, then Tab until the walk comes round again.
    _window->setFocus();
    QList<Stop> walk;
    QSet<QString> seen;
    QStringList problems;
    QImage previousFocused;
    for (int step = 0; step < 400; ++step) {
        QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : _window.get();
        QTest::keyClick(from, Qt::Key_Tab);
        QCoreApplication::processEvents();
        const Stop stop = currentStop(_window.get());
        if (!stop.widget) {
            problems.append(QStringLiteral("Tab %1 left the window").arg(step));
            break;
        }
        // The place the focus left, now without it: its ring must have gone.
        if (!walk.isEmpty() && walk.last().widget) {
            const QRect before = _inWindow(walk.last().rect.adjusted(-3, -3, 3, 3));
            const QImage unfocused = _window->grab(before).toImage();
            const int changed = changedPixels(previousFocused, unfocused);
            const int perimeter = before.width() + before.height();
            if (changed < perimeter / 2)
                problems.append(QStringLiteral("no visible focus ring on %1 (%2 pixels changed)")
                                    .arg(walk.last().describe())
                                    .arg(changed));
        }
        if (seen.contains(stop.key()))
            break; // round again
        seen.insert(stop.key());
        if (stop.name.trimmed().isEmpty())
            problems.append(QStringLiteral("no accessible name: %1").arg(stop.describe()));
        if (!walk.isEmpty() && !followsInReadingOrder(walk.last().rect, stop.rect))
            problems.append(QStringLiteral("out of reading order: %1 after %2")
                                .arg(stop.describe(), walk.last().describe()));
        if (!expected.contains(stop.key()))
            problems.append(QStringLiteral("not an expected stop: %1").arg(stop.describe()));
        walk.append(stop);
        // KELVORA_SCREENSHOTS=DIR keeps a picture of every stop, for a person to look at.
        if (const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS"); !dir.isEmpty())
            _window->grab().save(
                QStringLiteral("%1/tab-walk-%2-%3.png")
                    .arg(dir, QString::fromLatin1(QTest::currentDataTag())
                                  .replace(QRegularExpression(QStringLiteral("[^a-z]+")),
                                           QStringLiteral("-")))
                    .arg(walk.size(), 2, 10, QLatin1Char('0')));
        previousFocused = _window->grab(_inWindow(stop.rect.adjusted(-3, -3, 3, 3))).toImage();
    }
    for (const QString &key : expected)
        if (!seen.contains(key)) {
            QWidget *widget = nullptr;
            for (QWidget *candidate : _window->findChildren<QWidget *>())
                if (key.startsWith(QString::number(quintptr(candidate), 16) + QLatin1Char('/')))
                    widget = candidate;
            problems.append(QStringLiteral("never reached: %1 \"%2\" %3")
                                .arg(widget ? widget->metaObject()->className() : "?",
                                     widget ? widget->objectName() : QString(),
                                     key.section(QLatin1Char('/'), 1)));
        }
    QStringList order;
    for (const Stop &stop : std::as_const(walk))
        order.append(stop.widget ? stop.widget->objectName() + QLatin1Char(' ') + stop.part
                                 : QStringLiteral("(gone)"));
    QVERIFY2(problems.isEmpty(),
             qPrintable(QStringLiteral("walk: ") + order.join(QStringLiteral(", ")) +
                        QStringLiteral("\n  ") + problems.join(QStringLiteral("\n  "))));
}

KELVORA_WIDGET_TEST_MAIN(TestTabWalk)
#include "tst_tab_walk.moc"

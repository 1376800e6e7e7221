/*
 * Fills a screen with the user's notifications by walking the server's pages through a coroutine.
 * `_load` drives it: it shows the loading page, awaits `_loadNotifications`, then hands the result
 * to the model and switches the stack to the list, empty or error page. `_loadNotifications`
 * collects the pages, marks what was unseen as seen and updates the shared `NotificationState`.
 * After each suspension the code checks a `ScreenGuard`, because the screen may be closed while a
 * request runs. `_loadGeneration` is the other shared mark: a load whose number is no longer the
 * newest leaves model and state alone.
 */
#include "screens/notifications/notifications_screen.h"

#include "configs/theme.h"
#include "screens/notifications/notification_card_delegate.h"
#include "screens/notifications/notification_list_model.h"
#include "services/api/notification_api_service.h"
#include "services/notification_state.h"
#include "utils/diagnostics.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/item_view_focus.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/state_view.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <functional>

namespace kelvora {

namespace {

constexpr int contentMaxWidth = 900;
constexpr int sidePadding = 16;
// A server that ignores "page" answers every page in full; the list ends here then.
constexpr int maxPages = 50;

} // namespace

NotificationsScreen::NotificationsScreen(QWidget *parent)
    : Page(nullptr, parent), _states(new StateView), _list(new QListView),
      _model(new NotificationListModel(this)) {
    setObjectName(QStringLiteral("notifications-screen"));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *appBar = new CustomAppBar(QStringLiteral("اعلان‌ها"));
    appBar->setShowAccount(true);
    appBar->setShowNotifications(false);
    column->addWidget(appBar);

    // Order of the stack follows State.
    _states->addLoading(QStringLiteral("notifications-loading"));
    _states->addMessage(QStringLiteral("notifications-error"),
                        StateView::retryMessage(
                            QStringLiteral("دریافت اعلان‌ها ناموفق بود"),
                            QStringLiteral("cloud_off"), QStringLiteral("notifications-retry"),
                            [this] { _load(); }));
    _states->addMessage(QStringLiteral("notifications-empty"),
                        {.text = QStringLiteral("اعلانی برای نمایش وجود ندارد"),
                         .icon = QStringLiteral("notifications_none"),
                         .iconColor = &ColorScheme::primary});

    _list->setObjectName(QStringLiteral("notifications-list"));
    _list->setModel(_model);
    // Views do not take ownership of a delegate or a model, so the delegate is a child of the list
    // and the model a child of the screen.
    _list->setItemDelegate(new NotificationCardDelegate(_list));
    ItemViewFocus::attach(_list);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setResizeMode(QListView::Adjust);
    // Cards may differ in height. With uniform sizes the view would measure the first item and use
    // its size for the rest.
    _list->setUniformItemSizes(false);
    _list->viewport()->setAutoFillBackground(false);
    _list->setContentsMargins(0, 0, 0, 0);
    auto *listHolder = new QWidget;
    auto *listLayout = new QVBoxLayout(listHolder);
    listLayout->setContentsMargins(sidePadding, 8, sidePadding, 0);
    listLayout->addWidget(_list);
    _states->addWidget(listHolder);
    // The cards are painted rather than being widgets, so a theme change has to repaint the
    // viewport explicitly. `qOverload<>` picks the `update()` that takes no arguments.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, _list->viewport(),
            qOverload<>(&QWidget::update));

    column->addWidget(new ResponsivePageWidth(_states, contentMaxWidth, true), 1);
    setContent(content);

    // Must come last: the coroutine runs at once up to its first suspension, and `_setState` in it
    // already switches the stack built above.
    _load();
}

// The enum value is the page index, so pages must be added in the order of `State`: loading 0,
// failed 1, empty 2, list 3. The signal comes last, so its receivers find the field and the
// visible page already changed.
void NotificationsScreen::_setState(State state) {
    _state = state;
    _states->setCurrentIndex(int(state));
    Q_EMIT stateChanged(state);
}

QCoro::Task<> NotificationsScreen::_load() {
    const ScreenGuard self(this);
    // Numbers this load. If a retry starts load 2 while load 1 still waits, load 1 later finds 1
    // != 2 and drops its result.
    const int generation = ++_loadGeneration;
    _setState(State::loading);
    try {
        QList<NotificationModel> notifications = co_await _loadNotifications(self);
        // The guard is tested first because reading `_loadGeneration` needs a living screen.
        if (!self || generation != _loadGeneration)
            co_return;
        // Read before the move below, which leaves the list's contents unspecified.
        const bool empty = notifications.isEmpty();
        _model->reset(std::move(notifications));
        _setState(empty ? State::empty : State::list);
    } catch (const std::exception &error) {
        // A late failure of an older load must not replace what a newer one shows.
        if (!self || generation != _loadGeneration)
            co_return;
        qCDebug(lcApp) << "Notifications loading failed:" << errorText(error);
        _setState(State::failed);
    }
}

QCoro::Task<QList<NotificationModel>> NotificationsScreen::_loadNotifications(ScreenGuard screen) {
    NotificationApiService service;
    QList<NotificationModel> loaded;
    QSet<qint64> ids;
    for (int page = 1; page <= maxPages; ++page) {
        const QList<NotificationModel> items = co_await service.getNotifications(page);
        // The empty result is not mistaken for "no notifications": `_load` tests its own guard
        // before using it.
        if (!screen)
            co_return {};
        bool added = false;
        // Pages can overlap when the list shifts between two requests, so an id already collected
        // is skipped and its first position kept.
        for (const NotificationModel &notification : items) {
            if (ids.contains(notification.id))
                continue;
            ids.insert(notification.id);
            loaded.append(notification);
            added = true;
        }
        // A short page is the last; a page with nothing new means the server repeats itself.
        if (items.size() < NotificationApiService::pageSize || !added)
            break;
    }

    // Errors while paging leave this coroutine and become the failed state. From here on they are
    // only logged, and `loaded`, which stays unmodified, is returned with its own flags; that
    // includes a failing count request after the marking went through.
    try {
        QList<qint64> unseen;
        for (const NotificationModel &notification : loaded)
            if (!notification.isSeen)
                unseen.append(notification.id);
        co_await service.markAsSeen(unseen);

        // The server has them as seen now, so the badges follow even if the page closed;
        // the bell asks for the count itself when the page is gone.
        NotificationState &state = NotificationState::instance();
        state.markAllAsSeen();
        if (!screen)
            co_return {};
        // Taken before the request and handed back with the count, so the count is tied to the
        // state at the time of asking.
        const int generation = state.seenGeneration();
        // Notifications that arrived meanwhile show up in the badge again.
        const qint64 count = co_await service.getUnreadCount();
        if (!screen)
            co_return {};
        state.setLoadedCount(count, generation);

        QList<NotificationModel> seen;
        seen.reserve(loaded.size());
        for (const NotificationModel &notification : loaded)
            seen.append(notification.copyWith());
        co_return seen;
    } catch (const std::exception &error) {
        qCDebug(lcApp) << "Marking notifications seen failed:" << errorText(error);
    }
    co_return loaded;
}

} // namespace kelvora

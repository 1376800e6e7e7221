#include "screens/home/home_screen.h"

#include "configs/theme.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_bottom_bar.h"
#include "screens/home/session_reminder_notifier.h"
#include "screens/projects/project_pages.h"
#include "services/auth_session_service.h"
#include "services/case_list_store.h"
#include "utils/diagnostics.h"
#include "widgets/desktop_sidebar.h"
#include "widgets/general/home_shell_link.h"
#include "widgets/general/navigator.h"
#include "widgets/general/overlay_host.h"
#include "widgets/general/overlay_layer.h"
#include "widgets/general/overlay_panel.h"
#include "widgets/general/shortcut_bindings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

namespace kelvora {

HomeKey homeKey;

namespace {

std::array<HomeScreen::SectionFactory, HomeScreen::sectionCount> &factories() {
    static std::array<HomeScreen::SectionFactory, HomeScreen::sectionCount> table;
    return table;
}

// A section nobody registered: blank, so nothing looks like a working page.
QWidget *unregisteredSection(int index) {
    qCCritical(lcApp) << "No screen registered for home section" << index;
    return new QWidget;
}

// Watches the nested navigator of the wide layout: every change of its page stack asks the
// shell for one rebuild, so the bottom bar and the choice of layout follow the stack.
class WideNavigatorObserver : public QObject {
public:
    WideNavigatorObserver(Navigator *navigator, std::function<void()> rebuild)
        : QObject(navigator), _rebuild(std::move(rebuild)) {
        connect(navigator, &Navigator::stackChanged, this, [this] { _rebuild(); });
    }

private:
    std::function<void()> _rebuild;
};

bool isBackKey(const QKeyEvent *event) {
    return (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) ||
           event->key() == Qt::Key_Back || event->matches(QKeySequence::Back);
}

} // namespace

HomeScreen::HomeScreen(QWidget *parent)
    : Page(nullptr, parent), _tabs(new QStackedWidget), _contentSlot(new QWidget),
      _contentLayout(new QVBoxLayout(_contentSlot)), _sidebar(new DesktopSidebar),
      _bottomBar(new HomeBottomBar), _caseListStore(new CaseListStore(this)) {
    setObjectName(QStringLiteral("home-screen"));
    // Before any section is built: each finds the session's list through it.
    _caseListStore->makeCurrent();
    // The session reminders follow the list: a session added, moved or gone is reminded as it
    // now stands.
    connect(_caseListStore, &CaseListStore::changed, this, [store = _caseListStore] {
        if (SessionReminderNotifier *reminders = SessionReminderNotifier::instance())
            reminders->setProjects(store->projects());
    });
    homeKey._state = this;
    // The header's account chip reaches the shell through this link.
    HomeShellLink::instance().attach(this, [this] { showProfileTab(); });

    _tabs->setObjectName(QStringLiteral("home-sections"));
    // Empty slots until each section is first needed: only the shown one is built before the
    // first frame, the others one per event-loop turn after it.
    for (int index = 0; index < sectionCount; ++index)
        _tabs->addWidget(new QWidget);

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // First in the row is the start side: the right in the Persian layout.
    row->addWidget(_sidebar);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _contentLayout->setContentsMargins(0, 0, 0, 0);
    _contentLayout->addWidget(_tabs);
    column->addWidget(_contentSlot, 1);
    column->addWidget(_bottomBar);
    row->addLayout(column, 1);
    setContent(body);

    connect(_sidebar, &DesktopSidebar::sectionSelected, this, &HomeScreen::showTab);
    // Ctrl+digit shows a section; Ctrl+N opens the create-case form over the section in view.
    ShortcutBindings::bind(this, ShortcutAction::showSection,
                           [this](const ShortcutRow &row) { showTab(row.section); });
    ShortcutBindings::bind(this, ShortcutAction::newCase, [this] {
        if (QWidget *page = section(_currentIndex))
            ProjectPages::createCase(page);
    });
    connect(_bottomBar, &HomeBottomBar::sectionSelected, this, &HomeScreen::showTab);
    _sessionListener =
        connect(&AuthSessionService::instance(), &AuthSessionService::sessionExpiredChanged, this,
                &HomeScreen::_handleSessionChange);
    // A closed shell is no longer live, even before it is deleted.
    connect(this, &Page::closed, this, [this] {
        HomeShellLink::instance().detach(this);
        if (homeKey._state == this)
            homeKey._state = nullptr;
    });
    _rebuild();
}

HomeScreen::~HomeScreen() {
    disconnect(_sessionListener);
    // Signed out (or the session gone): nothing of this user's cases is reminded any more.
    if (SessionReminderNotifier *reminders = SessionReminderNotifier::instance())
        reminders->setProjects({});
    HomeShellLink::instance().detach(this);
    if (homeKey._state == this)
        homeKey._state = nullptr;
}

QWidget *HomeScreen::section(int index) const {
    if (index < 0 || index >= sectionCount)
        return nullptr;
    // Asking for a section is a use of it: it is built now if it was not yet.
    return const_cast<HomeScreen *>(this)->_ensureSection(index);
}

QWidget *HomeScreen::_ensureSection(int index) {
    if (_sections[index])
        return _sections[index];
    const SectionFactory &factory = factories()[index];
    QWidget *page = factory ? factory() : nullptr;
    if (!page)
        page = unregisteredSection(index);
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("home-section-%1").arg(index));
    _sections[index] = page;
    QWidget *slot = _tabs->widget(index);
    const bool current = _tabs->currentIndex() == index;
    _tabs->insertWidget(index, page);
    if (current)
        _tabs->setCurrentIndex(index);
    _tabs->removeWidget(slot);
    slot->deleteLater();
    return page;
}

void HomeScreen::_buildNextSection() {
    if (isFinished())
        return;
    for (int index = 0; index < sectionCount; ++index) {
        if (_sections[index])
            continue;
        _ensureSection(index);
        // One section per turn, so the loop keeps turning between them.
        QTimer::singleShot(0, this, &HomeScreen::_buildNextSection);
        return;
    }
}

void HomeScreen::setSectionFactory(int index, SectionFactory factory) {
    if (index >= 0 && index < sectionCount)
        factories()[index] = std::move(factory);
}

bool HomeScreen::hasSectionFactory(int index) {
    return index >= 0 && index < sectionCount && bool(factories()[index]);
}

bool HomeScreen::_isShown() const {
    return !isFinished() && navigator();
}

void HomeScreen::showTab(int index) {
    if (!_isShown() || index < 0 || index >= sectionCount)
        return;
    if (_nestedNavigator)
        _nestedNavigator->popToFirst();
    _tabIndex = index;
    // The account tile reads the stored user afresh, so an edited name shows on the next move.
    _sidebar->refreshAccount();
    const bool changed = _currentIndex != index;
    _currentIndex = index;
    _rebuild();
    if (changed)
        Q_EMIT currentIndexChanged(index);
}

void HomeScreen::resizeEvent(QResizeEvent *event) {
    Page::resizeEvent(event);
    _rebuild();
}

void HomeScreen::showEvent(QShowEvent *event) {
    Page::showEvent(event);
    _rebuild();
    if (!_backgroundBuildStarted) {
        _backgroundBuildStarted = true;
        // After the first frame has been painted: a zero timer would run before it.
        QTimer::singleShot(firstBuildDelayMs, this, &HomeScreen::_buildNextSection);
    }
}

void HomeScreen::keyPressEvent(QKeyEvent *event) {
    // The back action reaches the shell when the focus is outside the nested navigator (on
    // the side bar, say): it still closes the page open beside the side bar first.
    if (isBackKey(event) && _nestedNavigator && _nestedNavigator->pop()) {
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

void HomeScreen::_scheduleRebuild() {
    if (_rebuildScheduled)
        return;
    _rebuildScheduled = true;
    // After the current frame: the stack change that asked for it has finished by then.
    QTimer::singleShot(0, this, [this] {
        _rebuildScheduled = false;
        if (!isFinished())
            _rebuild();
    });
}

void HomeScreen::_rebuild() {
    const int width = window()->width();
    const bool wide = width >= wideWidth;
    const bool nestedOpen = _nestedNavigator && _nestedNavigator->canPop();
    _useNested(wide || nestedOpen);

    _sidebar->setVisible(wide);
    _sidebar->setExpanded(width >= expandedWidth);
    _sidebar->setSelectedIndex(_currentIndex);
    _bottomBar->setVisible(!wide && !nestedOpen);
    _bottomBar->setSelectedIndex(_currentIndex);
    const int shown = _nestedNavigator ? _tabIndex : _currentIndex;
    _ensureSection(shown);
    _tabs->setCurrentIndex(shown);
}

void HomeScreen::_useNested(bool nested) {
    if (nested == !_nestedNavigator.isNull())
        return;
    if (nested) {
        // Every move of a widget into another parent restyles all the widgets under it, so
        // the frame of the first page is put together empty and the sections move in last,
        // once, straight into their final parent.
        auto *navigator = new Navigator(_contentSlot);
        navigator->setObjectName(QStringLiteral("home-nested-navigator"));
        auto *holder = new QWidget;
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        auto *first = new Page(holder);
        first->setObjectName(QStringLiteral("home-sections-page"));
        _contentLayout->addWidget(navigator);
        navigator->push(first);
        holderLayout->addWidget(_tabs);
        new WideNavigatorObserver(navigator, [self = QPointer(this)] {
            if (self)
                self->_scheduleRebuild();
        });
        _nestedNavigator = navigator;
        _tabs->show();
        return;
    }
    // Only reached with nothing above the first page: the sections move back into the
    // content area and the nested navigator goes away with its first page. The navigator is
    // let go of first: moving the sections resizes the shell, whose resize rebuilds it again
    // before this returns, and that rebuild must find the change already made.
    Navigator *old = _nestedNavigator;
    _nestedNavigator = nullptr;
    _tabs->setParent(_contentSlot);
    _contentLayout->addWidget(_tabs);
    _tabs->show();
    _contentLayout->removeWidget(old);
    old->hide();
    old->deleteLater();
}

void HomeScreen::_handleSessionChange(bool expired) {
    if (!expired || !_isShown())
        return;
    // Dialogs and sheets open over the signed-in pages go with them, all at once.
    for (OverlayLayer *layer : OverlayHost::of(this)->layers())
        if (OverlayPanel *panel = layer ? layer->panel() : nullptr)
            panel->close();
    navigator()->pushAndRemoveAll(new LoginScreen);
}

} // namespace kelvora

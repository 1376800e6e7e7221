/*
 * Shows a searchable palette of cases, laws and commands and carries out the chosen entry. open()
 * collects the actions that fit the caller's place in the program, presents the panel and waits; a
 * choice closes the panel with the item as its result, and only then does carryOut() act on it.
 * The case source, law source and shortcuts hook live in process-wide slots, read each time a
 * palette opens. Pages are opened through the navigator of the caller's window, and code that
 * resumes after a wait first checks that the calling widget still exists.
 */
#include "features/palette/command_palette.h"

#include "configs/theme.h"
#include "features/palette/palette_view.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "screens/laws/law_library_detail_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/project_pages.h"
#include "screens/projects/projects_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/app_theme_service.h"
#include "services/auth_session_service.h"
#include "services/case_list_store.h"
#include "utils/diagnostics.h"
#include "widgets/desktop_sidebar.h"
#include "widgets/general/confirm_dialog.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/themed.h"

#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The cases the case list section has loaded (empty until it has).
class ShellPaletteCases : public PaletteCaseSource {
public:
    // The shell is looked up on each call, so nothing here keeps a pointer to a home screen that
    // may be replaced after signing out.
    QList<ProjectModel> cases() const override {
        HomeScreen *shell = homeKey.currentState();
        if (!shell)
            return {};
        // The list the session has loaded, shared by the case list, the dashboard and the
        // agenda.
        return shell->caseListStore()->projects();
    }
};

// A function-local static is built on first use, so the slot can be set or read at any point of
// startup.
std::shared_ptr<PaletteCaseSource> &caseSourceSlot() {
    static std::shared_ptr<PaletteCaseSource> source;
    return source;
}

std::shared_ptr<PaletteLawSource> &lawSourceSlot() {
    static std::shared_ptr<PaletteLawSource> source;
    return source;
}

CommandPalette::ShortcutsHook &shortcutsHook() {
    static CommandPalette::ShortcutsHook hook;
    return hook;
}

// The pointer clears itself when the palette is destroyed, which is what lets the next open()
// through; nothing resets it by hand.
QPointer<CommandPalette> &openPalette() {
    static QPointer<CommandPalette> palette;
    return palette;
}

// These ids tie the rows built in actionsFor() to the branches of carryOut(); an id known to only
// one of them gives a row that does nothing. The section prefix is followed by the tab index.
const QString actionNewCase = QStringLiteral("new-case");
const QString actionAsk = QStringLiteral("ask-question");
const QString actionBrief = QStringLiteral("request-brief");
const QString actionTheme = QStringLiteral("toggle-theme");
const QString actionSignOut = QStringLiteral("sign-out");
const QString actionShortcuts = QStringLiteral("shortcuts");
const QString sectionPrefix = QStringLiteral("section-");

// Where the pages a choice opens go: beside the side bar on wide windows, else over the shell.
Navigator *navigatorFor(QWidget *from) {
    // The shell counts only when it shares the caller's top-level window; otherwise a page would
    // open in a window the user is not looking at.
    if (HomeScreen *shell = homeKey.currentState(); shell && shell->window() == from->window())
        return shell->nestedNavigator() ? shell->nestedNavigator() : Navigator::of(shell);
    return Navigator::of(from);
}

// Looks only at the navigator's current page, so the result is null while some other page is in
// front of the case.
ProjectDetailTimelineScreen *caseInView(QWidget *from) {
    Navigator *navigator = navigatorFor(from);
    return navigator ? qobject_cast<ProjectDetailTimelineScreen *>(navigator->currentPage())
                     : nullptr;
}

QCoro::Task<> signOut(QWidget *from) {
    const ScreenGuard self(from);
    const std::optional<bool> confirmed =
        co_await ConfirmDialog::show(from, QStringLiteral("آیا از خروج از حساب خود مطمئن هستید؟"),
                                     QStringLiteral("خروج از حساب"));
    // A dialog closed without an answer gives an empty optional, which also differs from true, so
    // it cancels like a refusal.
    if (!self || confirmed != true)
        co_return;
    co_await UserStorageService().clearUser();
    // The session is reset before the guard is checked again: once the stored user is cleared,
    // signing out must finish even if the calling widget has gone. Only the navigation below needs
    // that widget.
    AuthSessionService::instance().reset();
    if (!self)
        co_return;
    if (Navigator *root = Navigator::root(from))
        root->pushAndRemoveAll(new LoginScreen);
}

// The item is taken by value, so the coroutine owns it across its waits.
QCoro::Task<> carryOut(QWidget *from, PaletteItem item) {
    Navigator *navigator = navigatorFor(from);
    switch (item.kind) {
    case PaletteItem::Kind::caseItem: {
        // Starts from the id and title the palette item carries and swaps in the loaded case when
        // the ids match, so a case that has left the list meanwhile still opens with those two
        // fields.
        ProjectModel project;
        project.id = item.id;
        project.title = item.title;
        for (const ProjectModel &loaded : CommandPalette::caseSource()->cases())
            if (loaded.id == item.id)
                project = loaded;
        // The page is created only when there is a navigator to receive it, so none is left
        // without an owner.
        if (Page *page = navigator ? ProjectPages::projectDetailPage(project) : nullptr)
            navigator->push(page);
        co_return;
    }
    case PaletteItem::Kind::article:
    case PaletteItem::Kind::textHit: {
        if (!navigator)
            co_return;
        // A library source shares its own service with the detail screen; a source of another type
        // set through setLawSource() cannot, so the screen gets a new service.
        auto *library = dynamic_cast<LibraryPaletteLaws *>(CommandPalette::lawSource().get());
        navigator->push(new LawLibraryDetailScreen(
            item.id, library ? library->service() : std::make_shared<LawLibraryApiService>()));
        co_return;
    }
    case PaletteItem::Kind::action:
        break;
    }
    // Only actions get this far, since the other kinds return inside the switch.
    const QString &id = item.actionId;
    if (id == actionNewCase) {
        if (Page *page = navigator ? ProjectPages::createCasePage() : nullptr)
            navigator->push(page);
    } else if (id == actionAsk || id == actionBrief) {
        // The case is looked up again rather than remembered from when the rows were built, and
        // nothing happens if it is no longer in view. The flag is true for a brief and false for a
        // question.
        if (ProjectDetailTimelineScreen *screen = caseInView(from))
            screen->openAiRequest(id == actionBrief);
    } else if (id.startsWith(sectionPrefix)) {
        // The prefix is 8 characters long, so "section-2" leaves "2" and shows tab 2.
        if (HomeScreen *shell = homeKey.currentState())
            shell->showTab(id.mid(sectionPrefix.size()).toInt());
    } else if (id == actionTheme) {
        co_await AppThemeService::instance().setThemeMode(
            CurrentTheme::get().isDark() ? ThemeMode::light : ThemeMode::dark);
    } else if (id == actionSignOut) {
        co_await signOut(from);
    } else if (id == actionShortcuts) {
        if (shortcutsHook())
            shortcutsHook()(from);
    }
}

} // namespace

CommandPalette::CommandPalette(std::shared_ptr<PaletteCaseSource> cases,
                               std::shared_ptr<PaletteLawSource> laws, QList<PaletteAction> actions,
                               QWidget *parent)
    : OverlayPanel(parent),
      _view(new PaletteView(std::move(cases), std::move(laws), std::move(actions), this)) {
    setObjectName(QStringLiteral("command-palette"));
    setAccessibleName(QStringLiteral("جستجو و فرمان‌ها"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(_view);
    // The card grows and shrinks with the list, up to its largest size.
    connect(_view, &PaletteView::listChanged, this, [this] { relayout(); });
    // The item travels as the panel's result, and its type is how open() tells a choice from a
    // dismissal.
    connect(_view, &PaletteView::chosen, this,
            [this](const PaletteItem &item) { close(QVariant::fromValue(item)); });
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

// The top edge sits an eighth of the way down, held between sideInset and 96: an area 640 high
// gives 80, and from 768 upwards it stays at 96. The height is the smallest of the fixed maximum,
// what the list wants and what is left above the bottom inset. In a very small area the
// subtractions can go below zero, so both sizes are floored at 0.
QRect CommandPalette::restingGeometry(const QSize &area) const {
    const int width = std::min(maximumWidth, area.width() - 2 * sideInset);
    const int top = std::clamp(area.height() / 8, sideInset, 96);
    const int wanted = _view->preferredHeight() + 2 * padding;
    const int height = std::min({maximumHeight, wanted, area.height() - top - sideInset});
    return QRect((area.width() - width) / 2, top, std::max(width, 0), std::max(height, 0));
}

void CommandPalette::paintEvent(QPaintEvent *) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.setBrush(colors.dark ? colors.surfaceContainerHigh : colors.surface);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole border
    // inside the widget and on pixel boundaries.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                            cornerRadius);
}

void CommandPalette::showEvent(QShowEvent *event) {
    OverlayPanel::showEvent(event);
    // Lets the user type at once, without clicking the field first.
    _view->field()->setFocus(Qt::PopupFocusReason);
}

CommandPalette *CommandPalette::current() {
    return openPalette();
}

// The rows depend on the moment of the call: the two case rows come first and only with a case in
// view. A null widget is accepted and simply gives no case rows.
QList<PaletteAction> CommandPalette::actionsFor(QWidget *from) {
    QList<PaletteAction> actions;
    if (ProjectDetailTimelineScreen *screen = from ? caseInView(from) : nullptr) {
        const QString title = screen->project().title.trimmed();
        actions.append({actionAsk, QStringLiteral("پرسش دربارهٔ این پرونده"), title});
        actions.append({actionBrief, QStringLiteral("درخواست لایحه برای این پرونده"), title});
    }
    actions.append({actionNewCase, ProjectPages::createCaseTitle(), {}});
    for (int index = 0; index < HomeScreen::sectionCount; ++index)
        actions.append({sectionPrefix + QString::number(index),
                        QStringLiteral("رفتن به ") + DesktopSidebar::sectionLabel(index),
                        {}});
    // The label names the theme the action switches to, not the one in force, matching the choice
    // made in carryOut().
    actions.append(
        {actionTheme,
         CurrentTheme::get().isDark() ? QStringLiteral("پوستهٔ روشن") : QStringLiteral("پوستهٔ تیره"),
         QStringLiteral("تغییر پوسته")});
    // Without a hook the row would have nothing to show, so it is left out.
    if (shortcutsHook())
        actions.append({actionShortcuts,
                        QStringLiteral("نمایش میان‌برهای صفحه‌کلید"),
                        {}});
    actions.append({actionSignOut, QStringLiteral("خروج از حساب"), {}});
    return actions;
}

QCoro::Task<> CommandPalette::open(QWidget *from) {
    if (!from || openPalette())
        co_return;
    const ScreenGuard self(from);
    auto *palette = new CommandPalette(caseSource(), lawSource(), actionsFor(from));
    // Recorded before the wait, so pressing the shortcut again while the panel is up returns early
    // instead of stacking a second palette.
    openPalette() = palette;
    const QVariant chosen = co_await OverlayPanel::present(from, palette);
    // Dismissing the palette yields a variant that holds no PaletteItem, and the caller may have
    // been destroyed while the panel was up; either way nothing is carried out.
    if (!self || chosen.metaType() != QMetaType::fromType<PaletteItem>())
        co_return;
    co_await carryOut(from, chosen.value<PaletteItem>());
}

QWidget *CommandPalette::searchButton(QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("header-search"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(CustomAppBar::bellBox, CustomAppBar::bellBox);
    button->setToolTip(QStringLiteral("جستجو در همه‌چیز (Ctrl+K)"));
    button->setAccessibleName(QStringLiteral("جستجو"));
    Themed::setIcon(button, MaterialIcons::search, IconVariant::outlined,
                    &ColorScheme::onSurfaceVariant, 24);
    // The button is both the connection's context and the palette's caller. The returned task is
    // dropped, as a QCoro coroutine starts at once and runs on without its task object.
    QObject::connect(button, &QToolButton::clicked, button, [button] { open(button); });
    return button;
}

// A palette action that is already set is kept, so calling this for another window only wires the
// keys there. Any widget inside the window will do.
void CommandPalette::installShortcut(QWidget *window) {
    // Ctrl+K is a row of the one shortcut table: its keys, wired on the window, open the palette.
    if (!ShortcutBindings::hasWindowAction(ShortcutAction::openPalette))
        ShortcutBindings::setWindowAction(ShortcutAction::openPalette,
                                          [](QWidget *context) { open(context); });
    // Wired on the top-level window, where every bound screen wires the table too: one set
    // of keys per window.
    ShortcutBindings::install(window->window());
}

// A palette already open keeps the source it was built with. Setting null brings the default back
// the next time the source is asked for.
void CommandPalette::setCaseSource(std::shared_ptr<PaletteCaseSource> source) {
    caseSourceSlot() = std::move(source);
}

// The source also decides which service an opened law page uses, as carryOut() takes it from a
// library source.
void CommandPalette::setLawSource(std::shared_ptr<PaletteLawSource> source) {
    lawSourceSlot() = std::move(source);
}

std::shared_ptr<PaletteCaseSource> CommandPalette::caseSource() {
    if (!caseSourceSlot())
        caseSourceSlot() = std::make_shared<ShellPaletteCases>();
    return caseSourceSlot();
}

std::shared_ptr<PaletteLawSource> CommandPalette::lawSource() {
    if (!lawSourceSlot())
        lawSourceSlot() = std::make_shared<LibraryPaletteLaws>();
    return lawSourceSlot();
}

// An empty hook takes the shortcuts row out of palettes opened afterwards.
void CommandPalette::setShowShortcutsHook(ShortcutsHook hook) {
    shortcutsHook() = std::move(hook);
}

} // namespace kelvora

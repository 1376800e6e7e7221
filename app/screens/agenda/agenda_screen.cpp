#include "screens/agenda/agenda_screen.h"

#include "configs/theme.h"
#include "screens/agenda/agenda_list_model.h"
#include "screens/agenda/agenda_list_view.h"
#include "screens/agenda/agenda_month_view.h"
#include "screens/projects/project_pages.h"
#include "services/case_list_store.h"
#include "utils/court_day_watcher.h"
#include "utils/diagnostics.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/state_view.h"
#include "widgets/general/themed.h"

#include <QBoxLayout>
#include <QLabel>

namespace kelvora {

namespace {

constexpr int sidePadding = 16;

enum StatePage { loadingPage = 0, errorPage = 1, emptyPage = 2 };

} // namespace

AgendaScreen::AgendaScreen(QWidget *parent)
    : QWidget(parent), _store(CaseListStore::currentOr(this)), _model(new AgendaListModel(this)),
      _list(new AgendaListView(_model)), _month(new AgendaMonthView), _states(new StateView),
      _content(new QBoxLayout(QBoxLayout::TopToBottom)),
      _exportButton(new SecondaryButton(QStringLiteral("افزودن به تقویم"), MaterialIcons::event)),
      _dayWatcher(new CourtDayWatcher(this)) {
    setObjectName(QStringLiteral("agenda-screen"));
    auto *appBar = new CustomAppBar(QStringLiteral("جلسات"));
    appBar->setShowAccount(true);
    appBar->setShowNotifications(true);

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *toolRow = new QHBoxLayout;
    toolRow->setContentsMargins(sidePadding, 4, sidePadding, 0);
    auto *hint = new QLabel(QStringLiteral("جلسه‌های پیش رو، روز به روز"));
    hint->setObjectName(QStringLiteral("agenda-summary"));
    hint->setTextFormat(Qt::PlainText);
    hint->setFont(AppFonts::vazir(14));
    Themed::setTextColor(hint, &ColorScheme::onSurfaceVariant);
    toolRow->addWidget(hint, 1);
    _exportButton->setObjectName(QStringLiteral("agenda-export"));
    _exportButton->setMaximumWidth(220);
    static_cast<SecondaryButton *>(_exportButton)->setOnPressed([this] {
        Q_EMIT exportRequested();
    });
    toolRow->addWidget(_exportButton);
    column->addLayout(toolRow);

    _states->addLoading(QStringLiteral("agenda-loading"));
    _states->addMessage(QStringLiteral("agenda-error"),
                        StateView::retryMessage(QStringLiteral("خطا در بارگذاری جلسات"),
                                                QStringLiteral("error_outline"),
                                                QStringLiteral("agenda-retry"),
                                                [this] { _load(false); }));
    _states->addMessage(
        QStringLiteral("agenda-empty"),
        {.text = QStringLiteral(
             "جلسه‌ای ثبت نشده است.\nبرای افزودن جلسه، پرونده را باز کنید و "
             "در «ویرایش پرونده» تاریخ جلسه بعدی را انتخاب کنید."),
         .font = AppFonts::vazir(15),
         .icon = MaterialIcons::event,
         .iconColor = &ColorScheme::primary,
         .iconSize = 52});

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("agenda-content"));
    _content->setParent(nullptr);
    content->setLayout(_content);
    _content->setContentsMargins(sidePadding, 0, sidePadding, 0);
    _content->setSpacing(16);
    _month->setObjectName(QStringLiteral("agenda-month"));
    _list->setObjectName(QStringLiteral("agenda-list"));
    _content->addWidget(_month);
    _content->addWidget(_list, 1);
    _listPage = _states->addContent(content);
    column->addWidget(_states, 1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(appBar);
    outer->addWidget(new ResponsivePageWidth(inner, maxPageWidth, true), 1);

    connect(_list, &AgendaListView::sessionActivated, this, &AgendaScreen::_openCase);
    connect(_month, &AgendaMonthView::dayClicked, this, [this](const QDate &day) {
        const int row = _model->rowOfDay(day);
        if (row >= 0)
            _list->scrollTo(_model->index(row), QAbstractItemView::PositionAtTop);
    });
    // An edited session date (or any new list) shows at once.
    connect(_store, &CaseListStore::changed, this, [this] {
        _error = false;
        rebuild();
    });
    // "امروز" and "فردا" move on at midnight, and yesterday joins the past week.
    connect(_dayWatcher, &CourtDayWatcher::dayChanged, this, &AgendaScreen::rebuild);
    connect(_store, &CaseListStore::refreshStarted, this, [this] {
        if (!_store->isLoaded())
            _showState();
    });
    rebuild();
    _load(true);
}

AgendaScreen::BodyState AgendaScreen::bodyState() const {
    if (!_store->isLoaded()) {
        if (_error)
            return BodyState::error;
        return BodyState::loading;
    }
    return _model->agenda().isEmpty() ? BodyState::empty : BodyState::list;
}

const CourtAgenda &AgendaScreen::agenda() const {
    return _model->agenda();
}

QList<ProjectModel> AgendaScreen::cases() const {
    return _store->projects();
}

QList<CourtSession> AgendaScreen::sessions() const {
    QList<CourtSession> all;
    for (const QList<SessionDay> *days : {&_model->agenda().past, &_model->agenda().upcoming})
        for (const SessionDay &day : *days)
            all.append(day.sessions);
    return all;
}

QCoro::Task<> AgendaScreen::_load(bool useKept) {
    const ScreenGuard self(this);
    const int generation = ++_generation;
    _error = false;
    _loading = true;
    _showState();
    try {
        // Two statements: GCC 12 mishandles a task chosen by a conditional inside co_await.
        if (useKept)
            co_await _store->ensureLoaded();
        else
            co_await _store->refresh();
        if (!self || generation != _generation)
            co_return;
    } catch (const std::exception &error) {
        if (!self || generation != _generation)
            co_return;
        qCDebug(lcApp) << "Agenda loading failed: " << error.what();
        _error = true;
    }
    _loading = false;
    rebuild();
}

void AgendaScreen::rebuild() {
    const QTimeZone zone = CourtSessions::zone();
    CourtAgenda agenda = CourtSessions::build(_store->projects(), CourtSessions::now(), zone);
    if (agenda.today != _month->today())
        _month->setToday(agenda.today);
    QSet<QDate> days;
    for (const QList<SessionDay> *group : {&agenda.past, &agenda.upcoming})
        for (const SessionDay &day : *group)
            days.insert(day.day);
    _month->setSessionDays(std::move(days));
    _exportButton->setEnabled(!agenda.isEmpty());
    _model->setAgenda(std::move(agenda));
    _showState();
}

void AgendaScreen::_showState() {
    switch (bodyState()) {
    case BodyState::loading:
        _states->setCurrentIndex(loadingPage);
        break;
    case BodyState::error:
        _states->setCurrentIndex(errorPage);
        break;
    case BodyState::empty:
        _states->setCurrentIndex(emptyPage);
        break;
    case BodyState::list:
        _states->setCurrentIndex(_listPage);
        break;
    }
}

void AgendaScreen::_openCase(qint64 caseId) {
    _openCaseTask(caseId);
}

QCoro::Task<> AgendaScreen::_openCaseTask(qint64 caseId) {
    const ProjectModel *project = _store->find(caseId);
    if (!project)
        co_return;
    co_await ProjectPages::openProject(this, *project);
}

void AgendaScreen::_applyLayout() {
    const bool sideBySide = window()->width() >= sideBySideFrom;
    // The row runs from the start side: the month stands at the right in the Persian layout.
    const QBoxLayout::Direction direction =
        sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    _sideBySide = sideBySide;
    if (_content->direction() == direction)
        return;
    _content->setDirection(direction);
    _content->setAlignment(_month, sideBySide ? Qt::AlignTop : Qt::Alignment());
    const int besideWidth = 7 * AgendaMonthView::preferredCell + 16;
    _month->setMinimumWidth(sideBySide ? besideWidth : 0);
    _month->setMaximumWidth(sideBySide ? besideWidth : QWIDGETSIZE_MAX);
}

void AgendaScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _applyLayout();
}

void AgendaScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _applyLayout();
    // A new day may have begun since the agenda was built (after a sleep, say).
    _dayWatcher->check();
    if (CourtSessions::dayIn(CourtSessions::now(), CourtSessions::zone()) != _month->today())
        rebuild();
}

} // namespace kelvora

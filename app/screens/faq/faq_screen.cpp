/*
 * Fetches the FAQ entries and shows them as numbered cards, with separate pages for loading,
 * failure and an empty result. The constructor builds the stack of pages and then starts _load,
 * which the retry button can start again. _load waits for the service, stores the entries, has
 * _fillList rebuild the cards and picks the page through _setState. A counter shared by the runs
 * of _load lets an overtaken run drop its result.
 */
#include "screens/faq/faq_screen.h"

#include "screens/faq/faq_card.h"
#include "services/api/faq_api_service.h"
#include "utils/diagnostics.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/state_view.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr int contentMaxWidth = 900;
constexpr int sidePadding = 16;
constexpr int cardGap = 10;

} // namespace

// _listLayout is created on _listBody, so _listBody has to stay declared before it in the class.
FaqScreen::FaqScreen(QWidget *parent)
    : Page(nullptr, parent), _states(new StateView), _listBody(new QWidget),
      _listLayout(new QVBoxLayout(_listBody)) {
    setObjectName(QStringLiteral("faq-screen"));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *appBar = new CustomAppBar(QStringLiteral("سوالات متداول"));
    appBar->setShowAccount(true);
    appBar->setShowNotifications(true);
    column->addWidget(appBar);

    // Order of the stack follows State.
    _states->addLoading(QStringLiteral("faq-loading"));
    _states->addMessage(QStringLiteral("faq-error"),
                        {.actionText = QStringLiteral("دریافت سوالات متداول ناموفق بود؛ تلاش مجدد"),
                         .actionKey = QStringLiteral("faq-retry"),
                         .onAction = [this] { _load(); },
                         .flatAction = true});
    _states->addMessage(QStringLiteral("faq-empty"),
                        {.text = QStringLiteral("سوال متداولی برای نمایش وجود ندارد"),
                         .font = AppFonts::vazir(14)});

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("faq-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    _listBody->setAutoFillBackground(false);
    _listLayout->setContentsMargins(sidePadding, 8, sidePadding, 16);
    _listLayout->setSpacing(cardGap);
    scroll->setWidget(_listBody);
    _states->addWidget(scroll);

    column->addWidget(new ResponsivePageWidth(_states, contentMaxWidth, true), 1);
    setContent(content);

    // Comes last because _load switches to the loading page before it first waits, so the stack
    // must already be filled.
    _load();
}

void FaqScreen::_setState(State state) {
    _state = state;
    // The enum value is the page index: loading 0, failed 1, empty 2, list 3. A new state needs
    // its page added at the same position.
    _states->setCurrentIndex(int(state));
    Q_EMIT stateChanged(state);
}

QCoro::Task<> FaqScreen::_load() {
    const ScreenGuard self(this);
    // Each run remembers its own number. If run 1 is still waiting when run 2 starts, the counter
    // is 2, so run 1 finds 1 != 2 on resuming and leaves entries and page alone, whether it
    // succeeded or failed.
    const int generation = ++_loadGeneration;
    _setState(State::loading);
    FaqApiService service;
    try {
        QList<FaqModel> faqs = co_await service.getFaqs();
        // The guard is tested first, so the member is not read once the guard has turned false.
        if (!self || generation != _loadGeneration)
            co_return;
        _faqs = std::move(faqs);
        _fillList();
        _setState(_faqs.isEmpty() ? State::empty : State::list);
    } catch (const std::exception &error) {
        if (!self || generation != _loadGeneration)
            co_return;
        qCDebug(lcApp) << "FAQ loading failed:" << errorText(error);
        _setState(State::failed);
    }
}

void FaqScreen::_fillList() {
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here. The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = _listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < _faqs.size(); ++i)
        _listLayout->addWidget(new FaqCard(int(i + 1), _faqs[i].question, _faqs[i].answer));
    // Takes up the spare height, so a few cards stay together at the top.
    _listLayout->addStretch(1);
}

} // namespace kelvora

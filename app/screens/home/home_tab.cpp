#include "screens/home/home_tab.h"

#include "configs/theme.h"
#include "screens/home/home_screen.h"
#include "screens/projects/painters/project_status_badge_painter.h"
#include "screens/projects/project_pages.h"
#include "screens/projects/projects_screen.h"
#include "services/case_list_store.h"
#include "services/project_refresh_notifier.h"
#include "services/search_history_notifier.h"
#include "utils/court_day_watcher.h"
#include "utils/court_sessions.h"
#include "utils/diagnostics.h"
#include "utils/persian_digits.h"
#include "utils/readable_color.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/eliding_label.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/soft_card_shadow.h"
#include "widgets/general/themed.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QString sparkleIcon = QStringLiteral("auto_awesome");
const QString productName = QStringLiteral("کلورا");
const QString productLine = QStringLiteral("، هوش مصنوعی همراه پرونده شما");
const QString description = QStringLiteral(
    "مدیریت هوشمند پرونده‌ها، پاسخگویی مستند با استناد "
    "به "
    "قوانین و همراهی حرفه‌ای "
    "در تمام مسیر "
    "پرونده.");
const QString absentValue = QStringLiteral("—");
constexpr int narrowMaxWidth = 1100;
constexpr int wideMaxWidth = 1180;
constexpr int narrowMargin = 16;
constexpr int placeholderFigureHeight = 100;
constexpr int placeholderRowHeight = 70;
constexpr int dividerInset = 20;

// A rounded card, optionally bordered and shadowed; clicking it runs its action.
class CardFrame : public QAbstractButton {
public:
    enum class Style { raised, bordered, placeholder };

    explicit CardFrame(Style style, QWidget *parent = nullptr)
        : QAbstractButton(parent), _style(style) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(style == Style::placeholder ? Qt::NoFocus : Qt::StrongFocus);
    }
    void setRadius(qreal radius) { _radius = radius; }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(100, 40); }
    QSize minimumSizeHint() const override {
        return layout() ? layout()->minimumSize() : QSize(0, 0);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme &theme = CurrentTheme::get();
        const ColorScheme &colors = theme.colors;
        const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3);
        if (_style == Style::placeholder) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.surfaceContainerHighest);
            painter.drawRoundedRect(card, _radius, _radius);
            return;
        }
        if (_style == Style::raised)
            softCardShadow(theme).paint(painter, card, _radius);
        QColor border = colors.outlineVariant;
        if (underMouse() || hasFocus())
            border = colors.primary;
        painter.setPen(QPen(border, 1));
        painter.setBrush(colors.surface);
        painter.drawRoundedRect(card, _radius, _radius);
    }
    void enterEvent(QEnterEvent *event) override {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    Style _style;
    qreal _radius = 16;
};

// The status pill of a recent case.
class StatusBadge : public QWidget {
public:
    StatusBadge(const QString &status, QWidget *parent) : QWidget(parent), _status(status) {
        setFixedSize(ProjectStatusBadgePainter::size(status).toSize());
        setAccessibleName(ProjectStatusBadgePainter::shownLabel(status));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        ProjectStatusBadgePainter::paint(painter, rect(), _status, Qt::LeftToRight);
    }

private:
    QString _status;
};

// A thin rule between the rows of the wide layout's recent panel, inset on both sides.
class InsetDivider : public QWidget {
public:
    explicit InsetDivider(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(QRect(dividerInset, 0, width() - 2 * dividerInset, 1),
                         CurrentTheme::get().colors.outlineVariant);
    }
};

QLabel *label(const QString &text, const QFont &font, SchemeColor color, QWidget *parent) {
    // Case titles and figures come from the server: shown as written, never as markup.
    auto *result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    // At the start side whatever the text: a label of digits alone (a date, a figure) has no
    // direction of its own, and would otherwise be drawn at the left.
    result->setAlignment(
        Qt::AlignVCenter | Qt::AlignAbsolute |
        (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    result->setFont(font);
    Themed::setTextColor(result, std::move(color));
    return result;
}

QLabel *icon(const QString &name, SchemeColor color, int size, QWidget *parent,
             IconVariant variant = IconVariant::outlined) {
    auto *result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    Themed::setIcon(result, name, variant, std::move(color), size);
    result->setFixedSize(size, size);
    return result;
}

} // namespace

HomeTab::HomeTab(QWidget *parent)
    : QWidget(parent), _store(CaseListStore::currentOr(this)),
      _dayWatcher(new CourtDayWatcher(this)), _scroll(new QScrollArea) {
    setObjectName(QStringLiteral("home-tab"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scroll);
    _refreshListener = connect(&ProjectRefreshNotifier::instance(),
                               &ProjectRefreshNotifier::changed, this, [this] { _loadData(); });
    connect(&SearchHistoryNotifier::instance(), &SearchHistoryNotifier::changed, this, [this] {
        if (_outcome == Outcome::data)
            _loadSearchCount();
    });
    // The next session follows the case list; the store reloads it on every change signal.
    connect(_store, &CaseListStore::changed, this, [this] { _rebuild(); });
    // Its "امروز" / "فردا" and the week's count move on at midnight.
    connect(_dayWatcher, &CourtDayWatcher::dayChanged, this, [this] { _rebuild(); });
    _loadData();
    if (!_store->isLoaded() && !_store->isRefreshing()) {
        [](CaseListStore *store) -> QCoro::Task<> {
            try {
                co_await store->ensureLoaded();
            } catch (const std::exception &error) {
                qCDebug(lcApp) << "Case list loading failed: " << error.what();
            }
        }(_store);
    }
}

HomeTab::~HomeTab() {
    disconnect(_refreshListener);
}

QString HomeTab::createLabel() const {
    if (_outcome == Outcome::data && _dashboard && _dashboard->totalCases == 0)
        return QStringLiteral("شروع کار با کلورا");
    return ProjectPages::createCaseTitle();
}

QString HomeTab::_casesValue() const {
    return _dashboard ? PersianDigits::number(_dashboard->totalCases) : absentValue;
}

QString HomeTab::_searchesValue() const {
    if (_searchFailed || !_searchCount)
        return absentValue;
    return PersianDigits::number(*_searchCount);
}

QCoro::Task<> HomeTab::_loadData() {
    const ScreenGuard self(this);
    const int generation = ++_generation;
    _rebuild(); // the previous outcome stays until the new answer arrives
    try {
        DashboardModel dashboard = co_await _homeService.getDashboard();
        if (!self || generation != _generation)
            co_return;
        _dashboard = std::move(dashboard);
        _outcome = Outcome::data;
    } catch (const std::exception &error) {
        if (!self || generation != _generation)
            co_return;
        qCDebug(lcApp) << "Dashboard loading failed: " << error.what();
        _dashboard.reset();
        _outcome = Outcome::error;
    }
    _rebuild();
    Q_EMIT dashboardFinished();
    if (_outcome == Outcome::data)
        _loadSearchCount(); // the figure row was built anew: ask for its count again
}

QCoro::Task<> HomeTab::_loadSearchCount() {
    const ScreenGuard self(this);
    const int generation = ++_searchGeneration;
    try {
        const LegalSearchHistoryPage page = co_await _searchService.getHistory(1);
        if (!self || generation != _searchGeneration)
            co_return;
        _searchCount = page.count;
        _searchFailed = false;
    } catch (const std::exception &error) {
        if (!self || generation != _searchGeneration)
            co_return;
        qCDebug(lcApp) << "Legal search history loading failed: " << error.what();
        _searchFailed = true;
    }
    _rebuild();
    Q_EMIT searchCountFinished();
}

void HomeTab::_rebuild() {
    _wide = window()->width() >= wideFrom;
    _builtForWidth = width();
    const int scrolled = _scroll->verticalScrollBar()->value();
    QWidget *content = _wide ? _buildWide() : _buildNarrow();
    auto *page = new ResponsivePageWidth(content, _wide ? wideMaxWidth : narrowMaxWidth, _wide);
    if (QWidget *old = _scroll->takeWidget())
        old->deleteLater(); // may be delivering the click that led here
    _scroll->setWidget(page);
    _scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *HomeTab::_buildNarrow() {
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("home-layout-narrow"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);
    auto *header = new CustomAppBar(QStringLiteral("داشبورد"));
    header->setShowAccount(true);
    header->setShowNotifications(true);
    column->addWidget(header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(narrowMargin, 0, narrowMargin, 0);
    body->setSpacing(16);
    auto *intro = new QHBoxLayout;
    intro->setSpacing(10);
    intro->addWidget(icon(sparkleIcon, &ColorScheme::secondary, 28, content, IconVariant::filled),
                     0, Qt::AlignTop);
    auto *line = new QLabel(content);
    line->setObjectName(QStringLiteral("home-product-line"));
    line->setWordWrap(true);
    line->setTextFormat(Qt::RichText);
    line->setFont(AppFonts::vazir(17, QFont::Bold));
    Themed::follow(line, [line] {
        // The product name in the accent colour; on light pages a shade of it dark enough to
        // read on the page.
        const ColorScheme &colors = CurrentTheme::get().colors;
        const QColor accent =
            colors.dark ? colors.secondary
                        : ReadableColor::on(colors.secondary, colors.surfaceContainerHighest);
        line->setText(QStringLiteral("<span style=\"font-size:26px; font-weight:900; color:%1\">%2"
                                     "</span>%3")
                          .arg(accent.name(), productName, productLine.toHtmlEscaped()));
    });
    Themed::setTextColor(line, &ColorScheme::onSurface);
    intro->addWidget(line, 1);
    body->addLayout(intro);
    auto *text = label(description, AppFonts::vazir(13), &ColorScheme::onSurfaceVariant, content);
    text->setWordWrap(true);
    body->addWidget(text);
    body->addWidget(_buildFigures(false));
    body->addWidget(_buildCreateButton(false, window()->width()));
    // Parented before the heading below is built: Tab reaches the card first, as it reads.
    QWidget *sessions = _buildSessions(false);
    sessions->setParent(content);
    body->addWidget(sessions);

    body->addLayout(_buildRecentHeading(false, content));
    body->addWidget(_buildRecent(false));
    column->addLayout(body);
    column->addStretch(1);
    return content;
}

QHBoxLayout *HomeTab::_buildRecentHeading(bool wide, QWidget *parent) {
    auto *heading = new QHBoxLayout;
    heading->addWidget(label(QStringLiteral("پرونده‌های اخیر"),
                             AppFonts::vazir(16, QFont::Bold), &ColorScheme::onSurface, parent));
    heading->addStretch(1);
    auto *all = new QPushButton(QStringLiteral("مشاهده همه"), parent);
    all->setObjectName(QStringLiteral("home-view-all"));
    all->setFlat(true);
    all->setCursor(Qt::PointingHandCursor);
    if (wide)
        Themed::setIcon(all, MaterialIcons::arrowBack, IconVariant::filled, &ColorScheme::primary,
                        16);
    all->setLayoutDirection(Qt::LeftToRight); // the label first, then the arrow, in Persian
    connect(all, &QPushButton::clicked, this, [this, wide] {
        if (wide)
            _showTab(HomeScreen::cases);
        else
            _openProjectsPage();
    });
    heading->addWidget(all);
    return heading;
}

QWidget *HomeTab::_buildWide() {
    const int available =
        width() >= ResponsivePageWidth::wideFrom ? std::min(width(), wideMaxWidth) : width();
    const int margin = available >= wideMarginsFrom ? 32 : 20;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("home-layout-wide"));
    content->setProperty("sideMargin", margin);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(18);
    auto *header = new CustomAppBar(QStringLiteral("داشبورد"));
    header->setShowAccount(true);
    header->setShowNotifications(true);
    column->addWidget(header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(margin, 0, margin, 0);
    body->setSpacing(18);
    auto *title = label(productName + productLine, AppFonts::vazir(24, QFont::Black),
                        &ColorScheme::onSurface, content);
    title->setObjectName(QStringLiteral("home-product-line"));
    title->setWordWrap(true);
    body->addWidget(title);
    auto *text = label(description, AppFonts::vazir(14), &ColorScheme::onSurfaceVariant, content);
    text->setWordWrap(true);
    body->addWidget(text);

    const int inner = available - 2 * margin;
    const bool sideBySide = inner >= wideRowFrom;
    auto *block = new QWidget(content);
    block->setObjectName(QStringLiteral("home-figures-block"));
    block->setProperty("sideBySide", sideBySide);
    QBoxLayout *blockLayout = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(block))
                                         : static_cast<QBoxLayout *>(new QVBoxLayout(block));
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(14);
    blockLayout->addWidget(_buildFigures(true), 1);
    QWidget *button = _buildCreateButton(true, window()->width());
    if (sideBySide) {
        blockLayout->addWidget(button);
    } else {
        blockLayout->addWidget(button, 0, Qt::AlignLeading);
    }
    body->addWidget(block);
    // Parented before the heading below is built: Tab reaches the card first, as it reads.
    QWidget *sessions = _buildSessions(true);
    sessions->setParent(content);
    body->addWidget(sessions);
    body->addLayout(_buildRecentHeading(true, content));
    body->addWidget(_buildRecent(true));
    column->addLayout(body);
    column->addStretch(1);
    return content;
}

QWidget *HomeTab::_buildFigures(bool wide) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("home-figures"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    if (_outcome == Outcome::pending) {
        for (int i = 0; i < 2; ++i) {
            auto *placeholder = new CardFrame(CardFrame::Style::placeholder, row);
            placeholder->setObjectName(QStringLiteral("home-figure-placeholder"));
            placeholder->setFixedHeight(placeholderFigureHeight);
            layout->addWidget(placeholder, 1);
        }
        return row;
    }
    if (_outcome == Outcome::error) {
        auto *card = new CardFrame(CardFrame::Style::bordered, row);
        card->setObjectName(QStringLiteral("home-figures-error"));
        card->setCursor(Qt::ArrowCursor);
        auto *cardLayout = new QHBoxLayout(card);
        cardLayout->setContentsMargins(18, 18, 18, 18);
        cardLayout->addWidget(icon(QStringLiteral("error_outline"), &ColorScheme::error, 22, card));
        cardLayout->addWidget(label(QStringLiteral("خطا در بارگذاری اطلاعات"), AppFonts::vazir(14),
                                    &ColorScheme::error, card),
                              1);
        layout->addWidget(card);
        return row;
    }
    struct Figure {
        QString key, iconName, value, caption;
        int tab;
    };
    const Figure figures[] = {
        {QStringLiteral("cases"), MaterialIcons::folder, _casesValue(),
         QStringLiteral("پرونده‌ها"), HomeScreen::cases},
        {QStringLiteral("searches"), MaterialIcons::search, _searchesValue(),
         QStringLiteral("جستجوی قوانین"), HomeScreen::legalSearch},
    };
    for (const Figure &figure : figures) {
        auto *card =
            new CardFrame(wide ? CardFrame::Style::bordered : CardFrame::Style::raised, row);
        card->setObjectName(QStringLiteral("home-stat-") + figure.key);
        card->setAccessibleName(figure.caption + QStringLiteral(": ") + figure.value);
        auto *value = label(figure.value, AppFonts::vazir(wide ? 26 : 22, QFont::Black),
                            &ColorScheme::onSurface, card);
        value->setObjectName(QStringLiteral("home-stat-") + figure.key + QStringLiteral("-value"));
        value->setLayoutDirection(Qt::LeftToRight);
        auto *caption =
            label(figure.caption, AppFonts::vazir(13), &ColorScheme::onSurfaceVariant, card);
        if (wide) {
            // Icon tile beside the value and caption.
            auto *cardLayout = new QHBoxLayout(card);
            cardLayout->setContentsMargins(18, 16, 18, 16);
            cardLayout->setSpacing(14);
            auto *tile =
                icon(figure.iconName, &ColorScheme::primary, 26, card, IconVariant::filled);
            tile->setFixedSize(48, 48);
            tile->setAlignment(Qt::AlignCenter);
            Themed::setColor(tile, QPalette::Window, &ColorScheme::primaryContainer);
            tile->setAutoFillBackground(true);
            cardLayout->addWidget(tile);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(value);
            texts->addWidget(caption);
            cardLayout->addLayout(texts, 1);
        } else {
            auto *cardLayout = new QVBoxLayout(card);
            cardLayout->setContentsMargins(16, 14, 16, 16);
            cardLayout->setSpacing(4);
            cardLayout->addWidget(
                icon(figure.iconName, &ColorScheme::primary, 24, card, IconVariant::filled));
            cardLayout->addWidget(value);
            cardLayout->addWidget(caption);
        }
        const int tab = figure.tab;
        connect(card, &QAbstractButton::clicked, this, [this, wide, tab] {
            // On narrow windows the case list opens as a page of its own.
            if (!wide && tab == HomeScreen::cases)
                _openProjectsPage();
            else
                _showTab(tab);
        });
        layout->addWidget(card, 1);
    }
    return row;
}

QWidget *HomeTab::_buildCreateButton(bool wide, int windowWidth) {
    if (!wide) {
        auto *button = new PrimaryButton(createLabel(), MaterialIcons::add);
        button->setObjectName(QStringLiteral("home-create-button"));
        button->setOnPressed([this] { _openCreateCase(); });
        return button;
    }
    // Wide: a tall tile with the plus icon above its label.
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("home-create-button"));
    button->setText(createLabel());
    button->setAccessibleName(createLabel());
    button->setFixedWidth(windowWidth >= largeButtonFrom ? 150 : 100);
    button->setMinimumHeight(placeholderFigureHeight);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    button->setCursor(Qt::PointingHandCursor);
    Themed::setStyleSheet(button, [](const Theme &theme) {
        // The label inside is a child of the button: without a rule of its own the sheet
        // would give it the page's text colour on the primary fill.
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                              " border-radius: 16px; padding: 8px; }"
                              " QLabel { color: %2; background: transparent; }")
            .arg(theme.colors.primary.name(), theme.colors.onPrimary.name());
    });
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->setSpacing(6);
    layout->addStretch(1);
    auto *plus = icon(MaterialIcons::add, &ColorScheme::onPrimary, 28, button, IconVariant::filled);
    layout->addWidget(plus, 0, Qt::AlignHCenter);
    auto *text =
        label(createLabel(), AppFonts::vazir(13, QFont::Bold), &ColorScheme::onPrimary, button);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    plus->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(text);
    layout->addStretch(1);
    button->setText(QString()); // the label is the child above; the text stays accessible
    connect(button, &QPushButton::clicked, this, [this] { _openCreateCase(); });
    return button;
}

QWidget *HomeTab::_buildRecent(bool wide) {
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("home-recent"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wide ? 0 : 10);
    if (_outcome == Outcome::pending) {
        layout->setSpacing(10);
        for (int i = 0; i < recentCount; ++i) {
            auto *placeholder = new CardFrame(CardFrame::Style::placeholder, holder);
            placeholder->setObjectName(QStringLiteral("home-recent-placeholder"));
            placeholder->setFixedHeight(placeholderRowHeight);
            layout->addWidget(placeholder);
        }
        return holder;
    }
    const auto message = [&](const QString &name, const QString &text, SchemeColor color) {
        auto *shown = label(text, AppFonts::vazir(14), color, holder);
        shown->setObjectName(name);
        shown->setAlignment(Qt::AlignCenter);
        shown->setMinimumHeight(placeholderRowHeight);
        layout->addWidget(shown);
        return holder;
    };
    if (_outcome == Outcome::error)
        return message(QStringLiteral("home-recent-error"),
                       QStringLiteral("خطا در بارگذاری پرونده‌ها"),
                       &ColorScheme::error);
    const QList<ProjectModel> &cases = _dashboard->lastCases;
    if (cases.isEmpty())
        return message(QStringLiteral("home-recent-empty"),
                       QStringLiteral("هیچ پرونده‌ای وجود ندارد"),
                       &ColorScheme::onSurfaceVariant);

    QWidget *parent = holder;
    QVBoxLayout *rows = layout;
    if (wide) {
        // One bordered panel holding the rows.
        auto *panel = new CardFrame(CardFrame::Style::bordered, holder);
        panel->setObjectName(QStringLiteral("home-recent-panel"));
        panel->setCursor(Qt::ArrowCursor);
        panel->setFocusPolicy(Qt::NoFocus);
        rows = new QVBoxLayout(panel);
        rows->setContentsMargins(0, 4, 0, 6);
        rows->setSpacing(0);
        layout->addWidget(panel);
        parent = panel;
    }
    const int shown = std::min<int>(recentCount, int(cases.size()));
    for (int i = 0; i < shown; ++i) {
        const ProjectModel &project = cases[i];
        if (wide && i > 0)
            rows->addWidget(new InsetDivider(parent));
        auto *card =
            new CardFrame(wide ? CardFrame::Style::placeholder : CardFrame::Style::raised, parent);
        if (wide)
            card->setFocusPolicy(Qt::StrongFocus);
        card->setObjectName(QStringLiteral("home-recent-case-%1").arg(i));
        card->setAccessibleName(project.title);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        row->addWidget(
            icon(MaterialIcons::folder, &ColorScheme::primary, 24, card, IconVariant::filled));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Two lines at most, the rest elided: a long title is never cut through its lines.
        auto *title = new ElidingLabel(project.title, card);
        title->setTextFormat(Qt::PlainText);
        title->setFont(AppFonts::vazir(14, QFont::Bold));
        Themed::setTextColor(title, &ColorScheme::onSurface);
        title->setMaximumLines(2);
        // Its width is what the row leaves it, never the title's natural width.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
        texts->addWidget(
            label(project.lastUpdate(), AppFonts::vazir(12), &ColorScheme::onSurfaceVariant, card));
        row->addLayout(texts, 1);
        row->addWidget(new StatusBadge(project.status, card));
        row->addWidget(icon(MaterialIcons::chevronLeft, &ColorScheme::onSurfaceVariant, 20, card,
                            IconVariant::filled));
        const ProjectModel opened = project;
        connect(card, &QAbstractButton::clicked, this,
                [this, opened] { ProjectPages::openProject(this, opened); });
        rows->addWidget(card);
    }
    return holder;
}

QWidget *HomeTab::_buildSessions(bool wide) {
    const QDateTime now = CourtSessions::now();
    const QTimeZone zone = CourtSessions::zone();
    const QList<CourtSession> sessions = CourtSessions::fromCases(_store->projects(), zone);
    const std::optional<CourtSession> next = CourtSessions::nextSession(sessions, now);
    const int thisWeek = CourtSessions::countThisWeek(sessions, now, zone);

    auto *card = new CardFrame(wide ? CardFrame::Style::bordered : CardFrame::Style::raised);
    card->setObjectName(QStringLiteral("home-next-session"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    auto *tile = icon(MaterialIcons::event, &ColorScheme::primary, 26, card, IconVariant::filled);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    Themed::setColor(tile, QPalette::Window, &ColorScheme::primaryContainer);
    tile->setAutoFillBackground(true);
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(QStringLiteral("جلسه بعدی"), AppFonts::vazir(13),
                           &ColorScheme::onSurfaceVariant, card));
    QString when = QStringLiteral("جلسه‌ای در پیش نیست");
    if (next) {
        const QDate today = CourtSessions::dayIn(now, zone);
        when = CourtSessions::dayHeading(next->day, today);
        if (next->day == today || next->day == today.addDays(1))
            when += QStringLiteral(" ") + CourtSessions::weekdayAndDate(next->day);
        when += QStringLiteral("، ساعت ") + next->timeText();
    }
    auto *whenLabel = label(when, AppFonts::vazir(16, QFont::Bold), &ColorScheme::onSurface, card);
    whenLabel->setObjectName(QStringLiteral("home-next-session-when"));
    texts->addWidget(whenLabel);
    if (next) {
        auto *title = new ElidingLabel(next->title, card);
        title->setObjectName(QStringLiteral("home-next-session-case"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(AppFonts::vazir(13));
        Themed::setTextColor(title, &ColorScheme::onSurfaceVariant);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
    }
    row->addLayout(texts, 1);
    auto *week = label(PersianDigits::number(thisWeek) + QStringLiteral(" جلسه در این هفته"),
                       AppFonts::vazir(13, QFont::Bold), &ColorScheme::primary, card);
    week->setObjectName(QStringLiteral("home-week-sessions"));
    row->addWidget(week);
    card->setAccessibleName(QStringLiteral("جلسه بعدی: ") + when);
    // The agenda section lists them all.
    connect(card, &QAbstractButton::clicked, this, [this] { _showTab(HomeScreen::agenda); });
    return card;
}

void HomeTab::_openProjectsPage() {
    if (Navigator *navigator = Navigator::of(this)) {
        auto *page = new Page(new ProjectsScreen);
        page->setObjectName(QStringLiteral("projects-page"));
        navigator->push(page);
    }
}

void HomeTab::_showTab(int index) {
    if (HomeScreen *shell = homeKey.currentState())
        shell->showTab(index);
}

QCoro::Task<> HomeTab::_openCreateCase() {
    const ScreenGuard self(this);
    const bool created = co_await ProjectPages::createCase(this);
    if (!self || !created)
        co_return;
    _loadData();
    ProjectRefreshNotifier::instance().notifyChanged();
    CustomSnackBar::showSuccess(this, ProjectPages::createdMessage());
}

void HomeTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _rebuild();
}

void HomeTab::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _watchWindow();
    if ((window()->width() >= wideFrom) != _wide)
        _rebuild();
    // A new day may have begun while the tab was hidden or the computer slept.
    _dayWatcher->check();
}

void HomeTab::_watchWindow() {
    QWidget *top = window();
    if (top == _watchedWindow || top == this)
        return;
    if (_watchedWindow)
        _watchedWindow->removeEventFilter(this);
    _watchedWindow = top;
    top->installEventFilter(this);
}

bool HomeTab::eventFilter(QObject *watched, QEvent *event) {
    // The layout follows the window's width even when this tab keeps its own width.
    if (watched == _watchedWindow && event->type() == QEvent::Resize)
        _rebuild();
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvora

#include "widgets/general/custom_app_bar.h"

#include "configs/theme.h"
#include "utils/diagnostics.h"
#include "widgets/general/adaptive_button_label.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/soft_card_shadow.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace kelvora {

namespace {

CustomAppBar::WidgetFactory &accountChipFactory() {
    static CustomAppBar::WidgetFactory factory;
    return factory;
}

CustomAppBar::WidgetFactory &searchFactory() {
    static CustomAppBar::WidgetFactory factory;
    return factory;
}

CustomAppBar::WidgetFactory &bellFactory() {
    static CustomAppBar::WidgetFactory factory;
    return factory;
}

QWidget *build(const CustomAppBar::WidgetFactory &factory, const char *name, QWidget *parent) {
    if (!factory) {
        qCCritical(lcApp) << "No widget registered for" << name;
        return nullptr;
    }
    return factory(parent);
}

// The start of the header: the title, and with a page below it the back arrow, as one
// tappable area that hugs its content and shrinks the title rather than cutting it.
class AppBarTitle : public QAbstractButton {
public:
    explicit AppBarTitle(QWidget *parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("app-bar-title"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
        connect(&CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

    void setBack(bool back) {
        _back = back;
        setEnabled(back);
        setFocusPolicy(back ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(back ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setToolTip(back ? QStringLiteral("بازگشت") : QString());
        setAccessibleName(back ? QStringLiteral("بازگشت") : text());
        updateGeometry();
        update();
    }

    void setPixelSize(int size) {
        if (_pixelSize == size)
            return;
        _pixelSize = size;
        updateGeometry();
        update();
    }

    QFont titleFont() const { return AppFonts::vazir(_pixelSize, QFont::Bold); }

    QSize sizeHint() const override {
        const int lineHeight = qCeil(_pixelSize * CustomAppBar::titleLineHeight);
        const int height = std::max(CustomAppBar::backMinHeight, lineHeight);
        const int inner = qCeil(QFontMetricsF(titleFont()).horizontalAdvance(text()));
        return QSize(_arrowPart() + inner + (_back ? CustomAppBar::backPadding : 0), height);
    }

    QSize minimumSizeHint() const override { return QSize(_arrowPart(), sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &colors = CurrentTheme::get().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (_back && (underMouse() || isDown() || hasFocus())) {
            QColor overlay = colors.primary;
            overlay.setAlphaF(isDown() ? 0.12f : 0.08f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(overlay);
            painter.drawRoundedRect(QRectF(rect()), CustomAppBar::backCornerRadius,
                                    CustomAppBar::backCornerRadius);
        }
        // Left-to-right arithmetic, mirrored once.
        QRect arrow(CustomAppBar::backPadding, (height() - CustomAppBar::backIconSize) / 2,
                    CustomAppBar::backIconSize, CustomAppBar::backIconSize);
        QRect titleRect(_arrowPart(), 0,
                        width() - _arrowPart() - (_back ? CustomAppBar::backPadding : 0), height());
        arrow = QStyle::visualRect(layoutDirection(), rect(), arrow);
        titleRect = QStyle::visualRect(layoutDirection(), rect(), titleRect);
        if (_back)
            MaterialIcons::paint(painter, arrow, MaterialIcons::arrowBack, IconVariant::filled,
                                 colors.primary, layoutDirection());
        AdaptiveButtonLabel::paintFitted(painter, titleRect, text(), titleFont(), colors.primary,
                                         Qt::AlignLeading | Qt::AlignVCenter, layoutDirection());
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
    int _arrowPart() const {
        return _back ? CustomAppBar::backPadding + CustomAppBar::backIconSize +
                           CustomAppBar::backIconGap
                     : 0;
    }

    bool _back = false;
    int _pixelSize = CustomAppBar::titleSize;
};

} // namespace

CustomAppBar::CustomAppBar(const QString &title, QWidget *parent)
    : QWidget(parent), _title(title), _layout(new QHBoxLayout(this)),
      _leadingGap(new QSpacerItem(titleGapWithoutBack, 0, QSizePolicy::Fixed)),
      _titleArea(new AppBarTitle(this)) {
    setObjectName(QStringLiteral("custom-app-bar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->addItem(_leadingGap);
    _layout->addWidget(_titleArea, 0, Qt::AlignVCenter);
    _layout->addStretch(1);
    _titleArea->setText(title);
    static_cast<AppBarTitle *>(_titleArea)->setBack(false);
    connect(_titleArea, &QAbstractButton::clicked, this, [this] {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *page = qobject_cast<Page *>(w)) {
                page->close();
                return;
            }
        }
    });
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    _applyWidth();
}

void CustomAppBar::setAccountChipFactory(WidgetFactory factory) {
    accountChipFactory() = std::move(factory);
}

void CustomAppBar::setNotificationBellFactory(WidgetFactory factory) {
    bellFactory() = std::move(factory);
}

void CustomAppBar::setSearchButtonFactory(WidgetFactory factory) {
    searchFactory() = std::move(factory);
}

bool CustomAppBar::hasSearchButtonFactory() {
    return bool(searchFactory());
}

bool CustomAppBar::hasAccountChipFactory() {
    return bool(accountChipFactory());
}

bool CustomAppBar::hasNotificationBellFactory() {
    return bool(bellFactory());
}

int CustomAppBar::titlePixelSizeFor(int width) {
    return width < narrowBelow ? titleSizeNarrow : titleSize;
}

int CustomAppBar::accountChipWidthFor(int width) {
    return std::clamp(int(width * chipWidthFactor), chipMinWidth, chipMaxWidth);
}

bool CustomAppBar::isCompactFor(int width) {
    return width < narrowBelow;
}

void CustomAppBar::setTitle(const QString &title) {
    _title = title;
    _titleArea->setText(title);
    _titleArea->updateGeometry();
    _titleArea->update();
}

void CustomAppBar::setShowNotifications(bool show) {
    if (_showNotifications == show)
        return;
    _showNotifications = show;
    _rebuildActions();
}

void CustomAppBar::setShowAccount(bool show) {
    if (_showAccount == show)
        return;
    _showAccount = show;
    _rebuildActions();
}

void CustomAppBar::_rebuildActions() {
    if (_actionsCard) {
        _layout->removeWidget(_actionsCard);
        delete _actionsCard;
        _actionsCard = nullptr;
        // The two margins around the card.
        while (_layout->count() > 3)
            delete _layout->takeAt(3);
    }
    if (!_showAccount && !_showNotifications) {
        update();
        return;
    }
    _actionsCard = new QWidget(this);
    _actionsCard->setObjectName(QStringLiteral("app-bar-actions"));
    auto *row = new QHBoxLayout(_actionsCard);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (_showAccount) {
        _accountChip = build(accountChipFactory(), "account-chip", _actionsCard);
        if (_accountChip)
            row->addWidget(_accountChip, 0, Qt::AlignVCenter);
    }
    if (_showAccount && _showNotifications) {
        _rule = new QWidget(_actionsCard);
        _rule->setObjectName(QStringLiteral("app-bar-rule"));
        _rule->setFixedSize(ruleSize);
        row->addWidget(_rule, 0, Qt::AlignVCenter);
    }
    if (_showNotifications) {
        auto *searchBox = new QWidget(_actionsCard);
        searchBox->setObjectName(QStringLiteral("app-bar-search-box"));
        searchBox->setFixedSize(bellBox, bellBox);
        auto *searchLayout = new QHBoxLayout(searchBox);
        searchLayout->setContentsMargins(0, 0, 0, 0);
        _search = build(searchFactory(), "header-search", searchBox);
        if (_search)
            searchLayout->addWidget(_search);
        row->addWidget(searchBox, 0, Qt::AlignVCenter);
        auto *box = new QWidget(_actionsCard);
        box->setObjectName(QStringLiteral("app-bar-bell-box"));
        box->setFixedSize(bellBox, bellBox);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        _bell = build(bellFactory(), "notification-bell", box);
        if (_bell)
            boxLayout->addWidget(_bell);
        row->addWidget(box, 0, Qt::AlignVCenter);
    }
    _layout->addSpacing(actionsStartMargin);
    _layout->addWidget(_actionsCard, 0, Qt::AlignVCenter);
    _layout->addSpacing(actionsEndMargin);
    _applyWidth();
    update();
}

void CustomAppBar::_applyWidth() {
    const int w = width();
    static_cast<AppBarTitle *>(_titleArea)->setPixelSize(titlePixelSizeFor(w));
    if (_accountChip) {
        _accountChip->setFixedWidth(accountChipWidthFor(w));
        _accountChip->setProperty("compact", isCompactFor(w));
    }
}

void CustomAppBar::_updateBack() {
    Page *page = nullptr;
    for (QWidget *w = parentWidget(); w && !page; w = w->parentWidget())
        page = qobject_cast<Page *>(w);
    Navigator *navigator = page ? page->navigator() : nullptr;
    if (navigator != _watchedNavigator) {
        if (_watchedNavigator)
            disconnect(_watchedNavigator, nullptr, this, nullptr);
        _watchedNavigator = navigator;
        if (navigator)
            connect(navigator, &Navigator::stackChanged, this, &CustomAppBar::_updateBack);
    }
    const bool back = navigator && navigator->indexOf(page) > 0;
    if (back == _backShown)
        return;
    _backShown = back;
    static_cast<AppBarTitle *>(_titleArea)->setBack(back);
    _leadingGap->changeSize(back ? titleGapWithBack : titleGapWithoutBack, 0, QSizePolicy::Fixed);
    _layout->invalidate();
}

void CustomAppBar::resizeEvent(QResizeEvent *) {
    _applyWidth();
}

void CustomAppBar::showEvent(QShowEvent *) {
    _updateBack();
}

void CustomAppBar::paintEvent(QPaintEvent *) {
    if (!_actionsCard)
        return;
    const Theme &theme = CurrentTheme::get();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = _actionsCard->geometry();
    softCardShadow(theme).paint(painter, card, actionsCornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.surface);
    painter.drawRoundedRect(card, actionsCornerRadius, actionsCornerRadius);
    if (_rule) {
        const QRect rule(_rule->mapTo(this, QPoint(0, 0)), _rule->size());
        painter.fillRect(rule, theme.colors.outlineVariant);
    }
}

} // namespace kelvora

#include "widgets/general/app_style.h"

#include "widgets/general/focus_ring_overlay.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/placeholder_focus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTextEdit>

namespace kelvora {

namespace {

QString css(const QColor &color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// `over` at `alpha` laid over `base`, as one opaque colour (hover and pressed states).
QColor overlay(const QColor &base, const QColor &over, qreal alpha) {
    return QColor::fromRgbF(base.redF() + (over.redF() - base.redF()) * alpha,
                            base.greenF() + (over.greenF() - base.greenF()) * alpha,
                            base.blueF() + (over.blueF() - base.blueF()) * alpha);
}

// Style sheets take the combo box arrow only as an image file, so the icon font's chevron is
// drawn into a folder that lives as long as the process: the sheet names the file, and the
// file is drawn when the first combo box is polished (start-up loads no icon font for it).
QString comboArrowPath(const QColor &color) {
    static QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    return folder.filePath(
        QStringLiteral("expand-%1.png").arg(color.rgba(), 8, 16, QLatin1Char('0')));
}

void drawComboArrow(const QColor &color) {
    const QString path = comboArrowPath(color);
    if (path.isEmpty() || QFile::exists(path))
        return;
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MaterialIcons::paint(painter, QRectF(0, 0, 40, 40), MaterialIcons::expandMore,
                         IconVariant::round, color);
    painter.end();
    image.save(path);
}

// Return and Enter press a focused button as Space does (Space is the button's own key).
// Check boxes and radio buttons keep Return for the form they are in.
class ReturnPressesButton : public QObject {
public:
    static ReturnPressesButton *instance() {
        static auto *filter = new ReturnPressesButton;
        return filter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat() ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }
};

QColor comboArrowColor(const ColorScheme &c, bool enabled) {
    return enabled ? c.onSurfaceVariant : withAlpha(c.onSurface, 0.38);
}

} // namespace

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::apply(const Theme &theme) {
    FocusRingOverlay::install();
    applyPalette(theme);
    removeOtherStyleSheet(theme);
    applyStyleSheet(theme);
}

void AppStyle::applyPalette(const Theme &theme) {
    static bool installed = false;
    if (!installed) {
        QApplication::setStyle(new AppStyle);
        installed = true;
    }
    QApplication::setPalette(palette(theme));
}

void AppStyle::removeOtherStyleSheet(const Theme &theme) {
    // Changing a set application sheet restyles every widget once for each of its ancestors;
    // removing it and setting the new one restyles each widget twice, whatever its depth.
    if (!qApp->styleSheet().isEmpty() && qApp->styleSheet() != styleSheet(theme))
        qApp->setStyleSheet(QString());
}

void AppStyle::applyStyleSheet(const Theme &theme) {
    const QString sheet = styleSheet(theme);
    if (qApp->styleSheet() != sheet)
        qApp->setStyleSheet(sheet);
}

QPalette AppStyle::palette(const Theme &theme) {
    const ColorScheme &c = theme.colors;
    QPalette p;
    auto both = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
        p.setColor(QPalette::Disabled, role, color);
    };
    both(QPalette::Window, c.scaffoldBackground);
    both(QPalette::WindowText, c.onSurface);
    both(QPalette::Base, c.dark ? c.surfaceContainerLow : c.surfaceContainerLowest);
    both(QPalette::AlternateBase, c.surfaceContainer);
    both(QPalette::ToolTipBase, c.inverseSurface);
    both(QPalette::ToolTipText, c.onInverseSurface);
    both(QPalette::PlaceholderText, c.onSurfaceVariant);
    both(QPalette::Text, c.onSurface);
    both(QPalette::Button, c.surfaceContainerHigh);
    both(QPalette::ButtonText, c.onSurface);
    both(QPalette::BrightText, c.error);
    both(QPalette::Light, c.surfaceContainerHighest);
    both(QPalette::Midlight, c.outlineVariant);
    both(QPalette::Mid, c.outline);
    both(QPalette::Dark, c.outline);
    both(QPalette::Shadow, c.shadow);
    both(QPalette::Highlight, c.primary);
    both(QPalette::HighlightedText, c.onPrimary);
    both(QPalette::Link, c.dark ? c.inversePrimary.lighter(140) : c.primary);
    both(QPalette::LinkVisited, c.dark ? c.inversePrimary.lighter(140) : c.primary);
    const QColor disabledText = withAlpha(c.onSurface, 0.38);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

QString AppStyle::styleSheet(const Theme &theme) {
    const ColorScheme &c = theme.colors;
    const int radius = qRound(theme.fieldRadius);
    const int focus = qRound(theme.focusedBorderWidth);
    const QColor fieldFill = c.dark ? c.surfaceContainerLow : c.surfaceContainerLowest;
    QString sheet;
    // Named types, not "*": a universal rule is matched (with a property lookup) against every
    // widget at each restyle, and only fields and combo boxes ever carry the flag. First in the
    // sheet, so the state rules below still win the ties they won over "*[error]".
    const QString errorTypes = QStringLiteral(
        "QLineEdit%1, QTextEdit%1, QPlainTextEdit%1, QAbstractSpinBox%1, QComboBox%1");
    sheet += QStringLiteral("%1 { border: 1px solid %3; }\n%2 { border: %4px solid %3; }\n")
                 .arg(errorTypes.arg(QStringLiteral("[error=\"true\"]")),
                      errorTypes.arg(QStringLiteral("[error=\"true\"]:focus")), css(c.error))
                 .arg(focus);
    // Text fields: padding shrinks by the extra border width so text does not move on focus.
    sheet += QStringLiteral(
                 "QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox {"
                 " background: %1; border: 1px solid %2; border-radius: %3px; padding: 10px 12px;"
                 " selection-background-color: %4; selection-color: %5; }\n"
                 "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus {"
                 " border: %6px solid %4; padding: %7px %8px; }\n"
                 "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled,"
                 " QAbstractSpinBox:disabled { border-color: %9; }\n")
                 .arg(css(fieldFill), css(c.outline))
                 .arg(radius)
                 .arg(css(c.primary), css(c.onPrimary))
                 .arg(focus)
                 .arg(11 - focus)
                 .arg(13 - focus)
                 .arg(css(c.outlineVariant));
    // Push buttons: filled in primary; flat ones are text buttons in primary.
    sheet +=
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                       " padding: 8px 20px; min-height: 24px; }\n"
                       "QPushButton:hover { background: %4; }\n"
                       "QPushButton:pressed { background: %5; }\n"
                       "QPushButton:disabled { background: %6; color: %7; }\n"
                       "QPushButton:flat { background: transparent; color: %1; }\n"
                       "QPushButton:flat:hover { background: %8; }\n"
                       "QPushButton:flat:pressed { background: %9; }\n")
            .arg(css(c.primary), css(c.onPrimary))
            .arg(radius)
            .arg(css(overlay(c.primary, c.onPrimary, 0.08)),
                 css(overlay(c.primary, c.onPrimary, 0.12)), css(withAlpha(c.onSurface, 0.12)),
                 css(withAlpha(c.onSurface, 0.38)), css(withAlpha(c.primary, 0.08)),
                 css(withAlpha(c.primary, 0.12)));
    sheet += QStringLiteral(
                 "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
                 "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"
                 "QScrollBar::handle { background: %1; border-radius: 3px; margin: 2px; }\n"
                 "QScrollBar::handle:vertical { min-height: 32px; }\n"
                 "QScrollBar::handle:horizontal { min-width: 32px; }\n"
                 "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }\n"
                 "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none;"
                 " background: none; }\n"
                 "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
                 .arg(css(c.outlineVariant), css(c.outline));
    sheet +=
        QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 6px; }\n"
                       "QMenu::item { padding: 8px 16px; border-radius: 8px; }\n"
                       "QMenu::item:selected { background: %4; }\n"
                       "QMenu::item:disabled { color: %5; }\n"
                       "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }\n")
            .arg(css(c.surfaceContainer), css(c.onSurface), css(c.outlineVariant),
                 css(overlay(c.surfaceContainer, c.primary, 0.12)),
                 css(withAlpha(c.onSurface, 0.38)));
    sheet += QStringLiteral(
                 "QComboBox { background: %1; color: %2; border: 1px solid %3;"
                 " border-radius: %4px; padding: 8px 12px; min-height: 24px; }\n"
                 "QComboBox:focus, QComboBox:on { border: %5px solid %6; padding: %7px %8px; }\n"
                 "QComboBox:disabled { border-color: %9; }\n")
                 .arg(css(fieldFill), css(c.onSurface), css(c.outline))
                 .arg(radius)
                 .arg(focus)
                 .arg(css(c.primary))
                 .arg(9 - focus)
                 .arg(13 - focus)
                 .arg(css(c.outlineVariant));
    sheet += QStringLiteral("QComboBox::drop-down { border: none; width: 28px; }\n"
                            "QComboBox::down-arrow { image: url(%1); width: 20px; height: 20px; }\n"
                            "QComboBox::down-arrow:disabled { image: url(%2); }\n")
                 .arg(comboArrowPath(comboArrowColor(c, true)),
                      comboArrowPath(comboArrowColor(c, false)));
    // The drop-down list: rows of the theme's menus (the combo box's items are drawn by a
    // plain item delegate, see polish(), so these rules reach them).
    sheet += QStringLiteral("QComboBox QAbstractItemView { background: %1; color: %2;"
                            " border: 1px solid %3; selection-background-color: %4;"
                            " selection-color: %2; outline: 0; padding: 4px; }\n"
                            "QComboBox QAbstractItemView::item { min-height: 36px;"
                            " padding: 0 12px; border-radius: 8px; color: %2; }\n"
                            "QComboBox QAbstractItemView::item:selected,"
                            " QComboBox QAbstractItemView::item:hover { background: %4; }\n")
                 .arg(css(c.surfaceContainer), css(c.onSurface), css(c.outlineVariant),
                      css(overlay(c.surfaceContainer, c.primary, 0.12)));
    sheet += QStringLiteral("QToolTip { background: %1; color: %2; border: none;"
                            " padding: 6px 8px; border-radius: 4px; }\n")
                 .arg(css(c.inverseSurface), css(c.onInverseSurface));
    return sheet;
}

void AppStyle::setFieldError(QWidget *field, bool error) {
    field->setProperty("error", error);
    // Property selectors are matched at polish time.
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
}

void AppStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QTextEdit *>(widget) ||
        qobject_cast<QPlainTextEdit *>(widget))
        PlaceholderFocus::attachThemed(widget);
    if (auto *button = qobject_cast<QAbstractButton *>(widget);
        button && !qobject_cast<QCheckBox *>(widget) && !qobject_cast<QRadioButton *>(widget)) {
        button->removeEventFilter(ReturnPressesButton::instance()); // polished again on restyle
        button->installEventFilter(ReturnPressesButton::instance());
    }
    // A page's scroll area is no stop of its own: Tab goes to the controls in it (which it
    // scrolls into view), and the keys they leave scroll it.
    if (auto *scroll = qobject_cast<QScrollArea *>(widget))
        scroll->setFocusPolicy(Qt::NoFocus);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // The default delegate draws the rows as menu items, past the sheet's item rules.
        if (combo->itemDelegate() &&
            qstrcmp(combo->itemDelegate()->metaObject()->className(), "QComboMenuDelegate") == 0)
            combo->setItemDelegate(new QStyledItemDelegate(combo));
        drawComboArrow(comboArrowColor(CurrentTheme::get().colors, true));
        drawComboArrow(comboArrowColor(CurrentTheme::get().colors, false));
    }
}

} // namespace kelvora

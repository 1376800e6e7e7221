/*
 * Builds the labels, icons, rules and buttons of the law screens, so that their fonts and theme
 * colours are set in one place. bodyText() starts from text(), and retryButton() from textButton()
 * and retryLabel(). The widgets are handed to the given parent, which owns them in the Qt way.
 */
#include "screens/laws/law_widgets.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/themed.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace kelvora {

namespace LawWidgets {

QLabel *text(const QString &text, const QFont &font, QWidget *parent, SchemeColor color) {
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    // Without this QLabel would guess the format, and text that looks like markup would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    Themed::setTextColor(label, std::move(color));
    return label;
}

QLabel *bodyText(const QString &body, QWidget *parent) {
    QLabel *label = text(body, AppFonts::vazir(15), parent);
    label->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *icon(const QString &name, int size, SchemeColor color, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    Themed::setIcon(label, name, IconVariant::round, std::move(color), size);
    label->setFixedSize(size, size);
    return label;
}

QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // The rule is nothing but its filled background, so the Window colour set below would not show
    // without this.
    line->setAutoFillBackground(true);
    Themed::setColor(line, QPalette::Window, &ColorScheme::outlineVariant);
    return line;
}

QPushButton *textButton(const QString &label, QWidget *parent) {
    auto *button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFonts::vazir(14, QFont::Medium));
    return button;
}

// Kept apart from retryButton() so that a screen can give an existing button a new failure text.
QString retryLabel(const QString &failure) {
    return failure + QStringLiteral("؛ تلاش مجدد");
}

QPushButton *retryButton(const QString &failure, QWidget *parent) {
    return textButton(retryLabel(failure), parent);
}

} // namespace LawWidgets

} // namespace kelvora

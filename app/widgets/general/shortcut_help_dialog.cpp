/*
 * Builds a dialog that lists the shortcut table by group, one line per row with its keys drawn as
 * caps. build() takes the rows from ShortcutBindings, so the section rows appear too, and sets
 * them in a scroll area as the dialog's body. The contents are made anew for each dialog, so they
 * reflect the labels set at that time. show() can be awaited until the dialog's own coroutine
 * ends, while open() starts it and returns.
 */
#include "widgets/general/shortcut_help_dialog.h"

#include "configs/theme.h"
#include "utils/shortcut_table.h"
#include "widgets/general/dialog.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/themed.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// A key as a small keycap: the Latin key names left to right, whatever the text around.
QLabel *keyCap(const QKeySequence &sequence) {
    auto *cap = new QLabel(ShortcutTable::plainKeyText(sequence));
    cap->setObjectName(QStringLiteral("shortcut-help-key"));
    // Plain text keeps Qt from reading a key such as < as the start of markup.
    cap->setTextFormat(Qt::PlainText);
    cap->setLayoutDirection(Qt::LeftToRight);
    cap->setAlignment(Qt::AlignCenter);
    cap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Themed::setStyleSheet(cap, [](const Theme &theme) {
        const ColorScheme &c = theme.colors;
        return QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                              " border-radius: 6px; padding: 2px 8px; }")
            .arg(c.onSurface.name(), c.surfaceContainerHighest.name(), c.outlineVariant.name());
    });
    Themed::follow(cap, [cap] { cap->setFont(CurrentTheme::get().text.labelMedium.font); });
    return cap;
}

QWidget *rowWidget(const ShortcutRow &row, int index) {
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("shortcut-help-row-%1").arg(index));
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    auto *label = new QLabel(row.label);
    label->setObjectName(QStringLiteral("shortcut-help-label"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    Themed::setTextColor(label, &ColorScheme::onSurface);
    Themed::follow(label, [label] { label->setFont(CurrentTheme::get().text.bodyMedium.font); });
    // The stretch gives the label all the width the caps leave, so long labels wrap and the caps
    // line up at the end of the line.
    layout->addWidget(label, 1);
    QStringList shown;
    QStringList spoken;
    for (const QKeySequence &sequence : row.keys) {
        const QString text = ShortcutTable::plainKeyText(sequence);
        if (shown.contains(text))
            continue; // the keypad's Enter and the main one read the same
        shown.append(text);
        // What is read aloud uses keyText() while the caps show plainKeyText(). Duplicates are
        // judged by the shown text, so a skipped key is not spoken either.
        spoken.append(ShortcutTable::keyText(sequence));
        layout->addWidget(keyCap(sequence), 0, Qt::AlignVCenter);
    }
    line->setAccessibleName(row.label + QStringLiteral("، ") + spoken.join(QStringLiteral("، ")));
    return line;
}

constexpr int preferredWidth = 440;

QWidget *tableBody() {
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("shortcut-help-table"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QList<ShortcutRow> rows = ShortcutBindings::rows();
    int index = 0;
    // The outer loop sets the order of the groups and the inner one keeps the table's order within
    // a group. The title is made at the first matching row, so a group without rows leaves no
    // empty heading.
    for (ShortcutGroup group : ShortcutTable::groups()) {
        bool titled = false;
        for (const ShortcutRow &row : rows) {
            if (row.group != group)
                continue;
            if (!titled) {
                auto *title = new QLabel(ShortcutTable::groupTitle(group));
                title->setObjectName(QStringLiteral("shortcut-help-group"));
                Themed::setTextColor(title, &ColorScheme::primary);
                Themed::follow(
                    title, [title] { title->setFont(CurrentTheme::get().text.titleSmall.font); });
                // The index counts rows across groups, so it is 0 only before the very first row.
                // If the first group has three rows, the second starts at index 3 and gets the gap
                // above its title.
                if (index > 0)
                    column->addSpacing(12);
                column->addWidget(title);
                titled = true;
            }
            column->addWidget(rowWidget(row, index++));
        }
    }
    // Takes up spare height, so a short table stays packed at the top instead of spreading out.
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("shortcut-help-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which lets labels wrap. That matters because
    // the horizontal scroll bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the content's background filling on. Both fills are
    // off so that the dialog's own surface shows through.
    content->setAutoFillBackground(false);
    scroll->setMinimumHeight(120);
    // Wide enough for a label and its keys on one line; the dialog keeps to the window.
    scroll->setMinimumWidth(preferredWidth);
    return scroll;
}

} // namespace

// The dialog is created without a parent, so the caller has to hand it on, as show() does.
Dialog *ShortcutHelpDialog::build() {
    auto *dialog = new Dialog;
    dialog->setObjectName(QStringLiteral("shortcut-help"));
    dialog->setTitle(title());
    dialog->setBody(tableBody());
    auto *close = new DialogActionButton(QStringLiteral("بستن"), DialogActionButton::Kind::filled);
    close->setObjectName(QStringLiteral("shortcut-help-close"));
    dialog->addActionButton(close, true);
    return dialog;
}

QCoro::Task<> ShortcutHelpDialog::show(QWidget *context) {
    co_await Dialog::show(context, build());
}

void ShortcutHelpDialog::open(QWidget *context) {
    // The returned task is dropped on purpose: the QCoro coroutine keeps running without it, so a
    // plain function such as ShortcutBindings::trigger() can open the dialog without waiting for
    // it to close.
    show(context);
}

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include "widgets/general/app_fonts.h"
#include "widgets/general/themed.h"

#include <QFont>
#include <QMargins>
#include <QStackedWidget>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;

namespace kelvora {

// What a screen shows in place of its content: a spinner while it loads, a message (with a
// glyph and an action such as "try again") when loading failed or there is nothing to show.
// The view stacks those pages with the content and shows one at a time; screens add the pages
// in the order of their states and switch with setCurrentIndex().
class KELVORA_APP_EXPORT StateView : public QStackedWidget {
public:
    struct Message {
        // Empty: no line of text (the action says it all).
        QString text;
        QFont font = AppFonts::vazir(15, QFont::Medium);
        // Unset: the label's colour from the program's look.
        std::optional<SchemeColor> textColor;
        bool wrap = true;
        // The label's key; empty: the page's key followed by "-text".
        QString textKey;
        // An outlined glyph above the text; empty: none.
        QString icon;
        SchemeColor iconColor = &ColorScheme::onSurfaceVariant;
        int iconSize = 56;
        // A button below the text; empty: none.
        QString actionText;
        QString actionKey;
        std::function<void()> onAction;
        bool flatAction = false;
        std::optional<QFont> actionFont;
        int spaceBeforeAction = 0;
        // A button of the screen's own in place of the one above; the page takes it over.
        QAbstractButton *ownAction = nullptr;
        std::optional<QMargins> margins = QMargins(16, 24, 16, 24);
        int spacing = 12;
        // Centred in the page; otherwise from its top.
        bool centred = true;
    };

    explicit StateView(QWidget *parent = nullptr);

    // The failure message most screens show: `text` under an `icon`, and a "try again" button
    // keyed `retryKey` that runs `retry`.
    static Message retryMessage(const QString &text, const QString &icon, const QString &retryKey,
                                std::function<void()> retry);

    // A page with a spinner in its middle, named `key`; diameter 0 keeps the spinner's own.
    static QWidget *loadingPage(const QString &key, int diameter = 0);
    // A page with `message`, named `key`; the action is connected to `message.onAction` for as
    // long as the page lives.
    static QWidget *messagePage(const QString &key, const Message &message);

    // Each returns the index of the page it adds.
    int addLoading(const QString &key, int diameter = 0);
    int addMessage(const QString &key, const Message &message);
    int addContent(QWidget *content);
};

} // namespace kelvora

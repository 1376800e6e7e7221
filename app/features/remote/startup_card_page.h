#pragma once

#include "kelvora_export.h"

#include <QScrollArea>

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace kelvora {

// A full-window page holding one message card: centred, at most `maximumCardWidth` wide, and
// scrolled when the window is too short for it. The error and update screens build on it.
class KELVORA_APP_EXPORT StartupCardPage : public QScrollArea {
    Q_OBJECT
public:
    explicit StartupCardPage(QWidget *parent = nullptr);

    // The card's column, top to bottom.
    QVBoxLayout *cardLayout() const { return _cardLayout; }
    QWidget *card() const { return _card; }

    // A circular badge in the error colour with a glyph of the icon font.
    static QWidget *errorBadge(const QString &iconName, QWidget *parent = nullptr);
    // A centred, wrapped label in a pixel size and weight of the text font.
    static QWidget *centredText(const QString &text, int pixelSize, int weight,
                                QWidget *parent = nullptr);
    enum class ButtonKind { filled, outlined, tertiary };
    // A full-width button of the card, 50 high with 12 corners, optionally with a glyph:
    // the kit's primary (filled) or secondary (outlined) button, or one in the tertiary
    // container colours.
    static QAbstractButton *cardButton(const QString &label, ButtonKind kind,
                                       const QString &iconName, std::function<void()> onPressed,
                                       QWidget *parent = nullptr);

    static constexpr int maximumCardWidth = 420;
    static constexpr int cardPadding = 24;
    static constexpr int outerMargin = 16;
    static constexpr qreal cardRadius = 20;
    static constexpr int badgeDiameter = 72;

private:
    QWidget *_card;
    QVBoxLayout *_cardLayout;
};

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include <QLabel>
#include <QStringList>

namespace kelvora {

// A plain-text label that never asks for more width than its layout gives it: the text wraps
// (a word too long for a line breaks anywhere) over at most `maximumLines()` lines, and the last
// line that fits ends in an ellipsis at the end of the reading direction. With one line the text
// never wraps. While cut, the full text is the tooltip; text() always holds the full text.
class KELVORA_APP_EXPORT ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(const QString &text = {}, QWidget *parent = nullptr);

    // 0: as many lines as the text needs (it still breaks inside long words).
    void setMaximumLines(int lines);
    int maximumLines() const { return _maximumLines; }

    // The text as drawn at the current width, one entry per line.
    QStringList shownLines() const;
    // Whether some of the text is left out at the current width.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layout {
        QStringList lines;
        bool elided = false;
    };
    const Layout &_layoutFor(int width) const;
    void _updateToolTip();

    int _maximumLines = 1;
    bool _toolTipOwned = false;
    // The last layout made, reused while text, font and width stay the same.
    mutable Layout _cached;
    mutable QString _cachedText;
    mutable QFont _cachedFont;
    mutable int _cachedWidth = -1;
};

} // namespace kelvora

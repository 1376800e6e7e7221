#pragma once

#include "kelvora_export.h"

#include <QPointer>
#include <QWidget>

namespace kelvora {

// Keeps a page's content readable on wide windows: below 900 logical pixels of available
// width the content takes the whole space; from 900 on it is at most `maxWidth` wide and
// centred, and with `fillHeight` it takes the whole height, aligned to the top.
class KELVORA_APP_EXPORT ResponsivePageWidth : public QWidget {
    Q_OBJECT
public:
    ResponsivePageWidth(QWidget *content, int maxWidth, bool fillHeight = false,
                        QWidget *parent = nullptr);

    QWidget *content() const { return _content; }
    int maxWidth() const { return _maxWidth; }
    bool fillHeight() const { return _fillHeight; }

    // Where the content goes in an area of `size`.
    QRect contentGeometry(const QSize &size) const;

    // In a scroll area that resizes it: the page is as tall as its content is at the width it
    // is given, when the content's height follows its width (wrapped text). Off, the scroll
    // area sizes the page by the content's minimum size alone, which for wrapped text is its
    // height at the width it likes best: at a narrower width the page is cut short or the
    // content squeezed.
    void setFollowsContentHeight(bool follows);
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int wideFrom = 900;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> _content;
    int _maxWidth;
    bool _fillHeight;
    bool _followsContentHeight = false;
};

} // namespace kelvora

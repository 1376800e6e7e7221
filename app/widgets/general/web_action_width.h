#pragma once

#include "kelvora_export.h"

#include <QPointer>
#include <QWidget>

namespace kelvora {

// Caps an action (a button row, a form) on wide windows. It looks at the window's width, not
// its parent's: from 768 on the content is at most `maxWidth` wide, placed with the given
// alignment, even inside a narrow side panel; below that it takes the whole width. Its height
// is the content's own.
class KELVORA_APP_EXPORT WebActionWidth : public QWidget {
    Q_OBJECT
public:
    WebActionWidth(QWidget *content, int maxWidth, Qt::Alignment alignment = Qt::AlignHCenter,
                   QWidget *parent = nullptr);

    QWidget *content() const { return _content; }
    QRect contentGeometry(const QSize &size, int windowWidth) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    static constexpr int wideWindowFrom = 768;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _place();
    void _watchWindow();

    QPointer<QWidget> _content;
    int _maxWidth;
    Qt::Alignment _alignment;
    QPointer<QWidget> _watchedWindow;
};

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include "screens/laws/method_tab_junction_painter.h"

#include <QWidget>

class QAbstractButton;

namespace kelvora {

// The row of the two search methods of the narrow library layout: "by law name" and "by
// article text". The active tab takes the panel's colour and a bold label and is announced as
// selected; the junction fillets join it to the panel below.
class KELVORA_APP_EXPORT LawMethodTabs : public QWidget {
    Q_OBJECT
public:
    enum Method { select = 0, text = 1 };

    explicit LawMethodTabs(QWidget *parent = nullptr);

    Method active() const { return _active; }
    void setActive(Method method);
    QAbstractButton *tab(Method method) const { return _tabs[method]; }
    MethodTabJunctionPainter junctionPainter() const;

    QSize sizeHint() const override;

    static constexpr int tabHeight = 56;
    static constexpr qreal cornerRadius = 14;

Q_SIGNALS:
    // A tab was tapped (also the active one).
    void tapped(LawMethodTabs::Method method);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Method _active = select;
    QAbstractButton *_tabs[2];
    MethodTabJunctionPainter _painted;
};

} // namespace kelvora

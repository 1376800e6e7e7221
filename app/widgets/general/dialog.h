#pragma once

#include "kelvora_export.h"

#include "widgets/general/overlay_panel.h"

#include <QCoroTask>
#include <QPointer>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kelvora {

// A modal dialog card centred in the window over the barrier: an optional title, a body and a
// row of actions at the end side. Shown with Dialog::show(context, dialog), which resolves
// with the result of the action pressed, or none when dismissed (outside tap, Escape).
class KELVORA_APP_EXPORT Dialog : public OverlayPanel {
    Q_OBJECT
public:
    explicit Dialog(QWidget *parent = nullptr);

    static QCoro::Task<QVariant> show(QWidget *context, Dialog *dialog);
    using QWidget::show;

    void setTitle(const QString &title);
    QString title() const;
    // A plain text body (wrapped), or any widget as the body.
    void setBodyText(const QString &text);
    void setBody(QWidget *body);
    QWidget *body() const { return _body; }
    // Adds an action at the end of the row; clicking it closes the dialog with `result`. The
    // last filled action added is the one Return presses.
    QAbstractButton *addActionButton(QAbstractButton *button, const QVariant &result);

    qreal cornerRadius() const { return _radius; }
    void setCornerRadius(qreal radius);

    static constexpr int padding = 24;
    static constexpr int horizontalInset = 40; // to the window's sides
    static constexpr int verticalInset = 24;
    static constexpr int minimumWidth = 280;
    static constexpr int maximumWidth = 560;
    static constexpr qreal defaultRadius = 28;

    QRect restingGeometry(const QSize &area) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _applyTheme();

    QVBoxLayout *_layout;
    QLabel *_title;
    QWidget *_body = nullptr;
    QHBoxLayout *_actions;
    qreal _radius = defaultRadius;
    QPointer<QAbstractButton> _defaultAction;
};

} // namespace kelvora

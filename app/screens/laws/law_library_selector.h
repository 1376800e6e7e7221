#pragma once

#include "kelvora_export.h"

#include <QAbstractButton>

namespace kelvora {

// A choice field of the library browser: its caption above its value (at most two lines) and
// a down-arrow. It looks disabled while it has no action and highlighted while it holds a
// choice.
class KELVORA_APP_EXPORT LawLibrarySelector : public QAbstractButton {
    Q_OBJECT
public:
    LawLibrarySelector(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return _caption; }
    QString value() const { return text(); }
    bool hasChoice() const { return _hasChoice; }
    // `value` is shown; `hasChoice` highlights it.
    void setValue(const QString &value, bool hasChoice);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr qreal cornerRadius = 12;
    static constexpr int padding = 12;
    static constexpr int arrowSize = 22;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF _valueRect(qreal width) const;
    QString _caption;
    bool _hasChoice = false;
};

} // namespace kelvora

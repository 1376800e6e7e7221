#pragma once

#include "kelvora_export.h"

#include <QWidget>

namespace kelvora {

// Six grey blocks standing in for the case cards while the list loads.
class KELVORA_APP_EXPORT ProjectLoadingPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ProjectLoadingPlaceholder(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    static constexpr int blockCount = 6;
    static constexpr int blockHeight = 84;
    static constexpr int blockGap = 12;
    static constexpr int sideMargin = 15;
    static constexpr int topMargin = 8;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include <QWidget>

class QVBoxLayout;

namespace kelvora {

// A rounded card of the law screens holding a column: the surface colour with the soft card
// shadow, or (tinted) the primary colour's faint wash with a thin border, as note cards are.
class KELVORA_APP_EXPORT LawCard : public QWidget {
    Q_OBJECT
public:
    enum class Style { surface, tinted, plain };

    explicit LawCard(Style style = Style::surface, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return _column; }
    Style style() const { return _style; }
    void setStyle(Style style);

    static constexpr qreal cornerRadius = 16;
    static constexpr int padding = 16;
    static constexpr int shadowMargin = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style _style;
    QVBoxLayout *_column;
};

} // namespace kelvora

#pragma once

// The reference workload of a painted list: the same texts laid out with bare QTextLayout
// (right to left, wrapped at the row's width) and drawn one under the other, with no cache, no
// eliding, no frame or icon. A list's painting is judged as a multiple of this.
#include <QFont>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <vector>

namespace BenchBareText {

struct Row {
    std::vector<QString> texts; // drawn under each other in `font`
};

// Lays out and draws every text of `rows` at `width`, rows placed in `columns` columns; returns
// the height drawn (so the work is not optimised away).
inline qreal draw(QPainter &painter, const std::vector<Row> &rows, const QFont &font, qreal width,
                  int columns = 1) {
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qreal columnWidth = width / qMax(1, columns);
    std::vector<qreal> y(size_t(qMax(1, columns)), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t column = i % y.size();
        for (const QString &text : rows[i].texts) {
            QTextLayout layout(text, font);
            layout.setTextOption(option);
            layout.beginLayout();
            qreal height = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(columnWidth);
                line.setPosition(QPointF(0, height));
                height += line.height();
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(qreal(column) * columnWidth, y[column]));
            y[column] += height;
        }
    }
    qreal tallest = 0;
    for (qreal h : y)
        tallest = qMax(tallest, h);
    return tallest;
}

} // namespace BenchBareText

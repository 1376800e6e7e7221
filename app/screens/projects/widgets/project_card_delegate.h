#pragma once

#include "kelvora_export.h"

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

#include <memory>

namespace kelvora {

class ProjectListModel;

// Paints one case card of the case list: the title (two lines at most, bold) with the status
// pill, the client and court rows, the dashed rule, and the footer with the last update and
// the details button. A closed case is drawn muted. No widget exists per card.
class KELVORA_APP_EXPORT ProjectCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProjectCardDelegate(QObject *parent = nullptr);
    ~ProjectCardDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The width is the option's; the height follows from how many lines the texts take.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Height of the card of `row` at `width`. With `estimate`, a title not measured yet is
    // judged by its length instead (the height may then be one title line off).
    static int cardHeight(const ProjectListModel &model, int row, qreal width,
                          bool estimate = false);
    // Whether the card of `row` has its exact height without measuring anything.
    static bool isMeasured(const ProjectListModel &model, int row);
    // Where the details button sits in a card of `card` (left-to-right coordinates mirrored
    // for `direction`).
    static QRectF detailsButtonRect(const QRectF &card, Qt::LayoutDirection direction);

    // Rasterizes the letters and digits of the cards' typefaces (each letter in its joined
    // forms) once, so the first paint of a list finds them in the glyph cache. One typeface
    // per call, `step` from 0; false when there is none left. A screen waiting for its list
    // runs the steps in idle turns.
    static bool warmUp(int step);
    static QFont titleFont();
    static QFont detailFont();
    static QFont footerFont();

    static constexpr qreal cornerRadius = 16;
    static constexpr qreal padding = 16;
    static constexpr qreal titleGap = 10;   // between the title and the pill
    static constexpr qreal sectionGap = 10; // above and below the detail rows
    static constexpr qreal rowGap = 6;      // between the detail rows
    static constexpr qreal detailIconSize = 14;
    static constexpr qreal detailIconGap = 6;
    static constexpr qreal dividerHeight = 9;
    static constexpr qreal footerHeight = 34;
    static constexpr qreal bottomPadding = 8;
    static constexpr int maxLines = 2;
    static constexpr int keptCardLines = 256;

private:
    struct CardLines;
    // The laid-out texts of the card of `row` at `width`, made empty the first time.
    CardLines &_cardLines(const ProjectListModel &model, int row, qreal width,
                          Qt::LayoutDirection direction) const;

    mutable QHash<quint64, std::shared_ptr<CardLines>> _lines;
    mutable const ProjectListModel *_linesModel = nullptr;
    mutable quint64 _linesGeneration = 0;
};

} // namespace kelvora

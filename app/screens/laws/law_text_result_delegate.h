#pragma once

#include "kelvora_export.h"

#include "models/library_text_match.h"

#include <QStyledItemDelegate>

namespace kelvora {

// One hit of the library's text search, painted: an article icon, the article's label and
// law as title, up to five lines below it (note hit, source label, excerpt) cut with an
// ellipsis, and a forward chevron.
class KELVORA_APP_EXPORT LawTextResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Roles { TitleRole = Qt::UserRole + 1, BodyRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The title of a hit: "ماده 12، قانون مدنی".
    static QString titleOf(const LibraryTextMatch &match);
    // The lines below it, joined by line breaks.
    static QString bodyOf(const LibraryTextMatch &match);
    // The body laid out in at most `maxLines` lines of `width`, the last one elided if cut.
    static QStringList bodyLines(const QString &body, const QFont &font, qreal width,
                                 int maxLines = maxBodyLines);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    static constexpr int maxBodyLines = 5;
    static constexpr int rowGap = 8;
    static constexpr int padding = 12;
    static constexpr int iconSize = 22;
    static constexpr int chevronSize = 20;
};

} // namespace kelvora

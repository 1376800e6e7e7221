#pragma once

#include "kelvora_export.h"

#include "models/timeline_item.h"
#include "screens/projects/widgets/timeline_card_layout.h"

#include <QCoroTask>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

namespace kelvora {

// One timeline row as a widget: the card of a note, a question or brief request, or the
// case-creation row, optionally beside the marker column with its date and connector. The
// timeline list paints the same layout itself; this widget serves the overview's single card.
class KELVORA_APP_EXPORT TimelineItemCard : public QWidget {
    Q_OBJECT
public:
    using EditHandler = std::function<void(const NoteModel &note)>;

    TimelineItemCard(TimelineItem item, bool isLast, bool showTimelineMarker = true,
                     bool showFullText = false, EditHandler onEditNote = {},
                     QWidget *parent = nullptr);

    const TimelineItem &item() const { return _item; }
    // The layout at the current width.
    const TimelineCardLayout &cardLayout() const;
    // Presses one of the card's tappable parts, as a tap on it does.
    void activate(TimelineCardLayout::Target target);
    // The part the keyboard focus is on (Tab moves through them in reading order, Space and
    // Enter press it); none while the card has no focus.
    TimelineCardLayout::Target focusedTarget() const {
        return hasFocus() ? _focused : TimelineCardLayout::Target::none;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(120, 0); }

    // Copies the trimmed text and shows `message`; an empty text shows an error instead and
    // leaves the clipboard as it was.
    static void _copyText(QWidget *context, const QString &message, const QString &text);
    // The sheet showing a note whole, with its own copy button.
    static void _showFullNote(QWidget *context, const NoteModel &note);
    // Opens the answer view of a question or brief request row.
    static void openAnswer(QWidget *context, const QuestionModel &question);
    // The menu of a question or brief row (a right click, or the menu key): show it, or export
    // it as a Word or PDF file (the stored answer is fetched first when the row has none).
    static QCoro::Task<> showEntryMenu(QWidget *context, TimelineItem item, QPoint globalPosition);
    // The title of the case whose workspace holds `context`, or an empty text.
    static QString caseTitleAround(const QWidget *context);
    // What a tap on `target` of `item` does (shared with the timeline list).
    static void dispatch(QWidget *context, const TimelineItem &item,
                         const TimelineCardLayout &layout, TimelineCardLayout::Target target,
                         const EditHandler &onEditNote);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TimelineCardLayout::Options _layoutOptions() const;
    void _focusOn(TimelineCardLayout::Target target);

    TimelineItem _item;
    bool _isLast;
    bool _showTimelineMarker;
    bool _showFullText;
    EditHandler _onEditNote;
    mutable std::unique_ptr<TimelineCardLayout> _layout;
    TimelineCardLayout::Target _hovered = TimelineCardLayout::Target::none;
    TimelineCardLayout::Target _focused = TimelineCardLayout::Target::none;
};

} // namespace kelvora

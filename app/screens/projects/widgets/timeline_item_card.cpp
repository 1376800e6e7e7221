/*
 * Draws one timeline entry and carries out the actions of its tappable parts. Painting, hit
 * testing and keyboard focus all read the same cached TimelineCardLayout from `cardLayout`, which
 * is rebuilt when the width, direction or theme changes. Mouse releases and key presses meet in
 * `activate`, which hands over to the static `dispatch`; that picks the copy, edit, full note or
 * answer action. The actions are static and take a context widget, so another view can run them
 * for its own rows. The entry menu is a coroutine that can outlast its context and checks for that
 * after its waits.
 */
#include "screens/projects/widgets/timeline_item_card.h"

#include "configs/theme.h"
#include "platform/clipboard.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/question_detail_screen.h"
#include "screens/projects/widgets/timeline_focus_cursor.h"
#include "services/api/ai_answer_api_service.h"
#include "utils/api_errors.h"
#include "utils/case_entry_type_catalog.h"
#include "utils/diagnostics.h"
#include "utils/jalali_date_utils.h"
#include "widgets/document_export_bar.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/card_surface.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/focus_ring.h"
#include "widgets/general/focus_ring_overlay.h"
#include "widgets/general/focus_tool_tip.h"
#include "widgets/general/icon_badge.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/popup_menu.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/themed.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QLabel *plainLabel(const QString &text, const QFont &font, SchemeColor color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // QLabel's default format detects rich text, so a note title containing markup would otherwise
    // be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    Themed::setTextColor(label, std::move(color));
    return label;
}

} // namespace

TimelineItemCard::TimelineItemCard(TimelineItem item, bool isLast, bool showTimelineMarker,
                                   bool showFullText, EditHandler onEditNote, QWidget *parent)
    : QWidget(parent), _item(std::move(item)), _isLast(isLast),
      _showTimelineMarker(showTimelineMarker), _showFullText(showFullText),
      _onEditNote(std::move(onEditNote)) {
    setObjectName(QStringLiteral("timeline-item-card"));
    // Without tracking, move events arrive only while a button is held, and the hover state would
    // not follow the pointer.
    setMouseTracking(true);
    // The card's buttons are Tab stops one by one; the focus mark is painted here.
    setFocusPolicy(Qt::TabFocus);
    FocusRingOverlay::setOwnRing(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Dropping the layout is enough, since the repaint asks `cardLayout` for one and that builds
    // it anew under the new theme.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, [this] {
        _layout.reset();
        update();
    });
}

TimelineCardLayout::Options TimelineItemCard::_layoutOptions() const {
    TimelineCardLayout::Options options;
    options.isLast = _isLast;
    options.showTimelineMarker = _showTimelineMarker;
    options.showFullText = _showFullText;
    options.hasEditHandler = bool(_onEditNote);
    options.direction = layoutDirection();
    return options;
}

// Builds the layout on first use and again when the width or direction no longer matches. The
// remaining options and the item are set in the constructor and not changed later, so they need no
// check. Widths below 120 are laid out as 120. The returned reference is valid until the next
// rebuild, so don't hold it across a resize or theme change.
const TimelineCardLayout &TimelineItemCard::cardLayout() const {
    const int w = std::max(width(), 120);
    if (!_layout || _layout->width() != w || _layout->options().direction != layoutDirection())
        _layout = std::make_unique<TimelineCardLayout>(_item, w, _layoutOptions());
    return *_layout;
}

// Uses a temporary layout, because a parent layout may probe several widths and each probe would
// otherwise replace the cached one that painting uses.
int TimelineItemCard::heightForWidth(int width) const {
    return TimelineCardLayout(_item, std::max(width, 120), _layoutOptions()).height();
}

QSize TimelineItemCard::sizeHint() const {
    const int w = width() > 0 ? width() : 420;
    return QSize(w, heightForWidth(w));
}

void TimelineItemCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    cardLayout().paint(painter, underMouse(), _hovered);
    // Drawn after the card so that the ring lies on top. `focusedTarget` gives none without focus,
    // which removes the ring while `_focused` still remembers the part.
    if (const auto target = focusedTarget(); target != TimelineCardLayout::Target::none)
        FocusRing::paint(painter, cardLayout().targetRect(target).adjusted(-3, -3, 3, 3), 10);
}

void TimelineItemCard::mouseMoveEvent(QMouseEvent *event) {
    const auto target = cardLayout().targetAt(event->position());
    // Repaints and changes the cursor only when the pointer crosses into another part, not on each
    // pixel of movement.
    if (target != _hovered) {
        _hovered = target;
        setCursor(target == TimelineCardLayout::Target::none ? Qt::ArrowCursor
                                                             : Qt::PointingHandCursor);
        update();
    }
}

void TimelineItemCard::leaveEvent(QEvent *) {
    _hovered = TimelineCardLayout::Target::none;
    // Needed even if no part was hovered, since painting also depends on whether the pointer is
    // over the card at all.
    update();
}

void TimelineItemCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange)
        _layout.reset();
    QWidget::changeEvent(event);
}

// Moves the focus mark inside the card. The widget itself keeps the focus while Tab goes from part
// to part, so Qt sends no focus change of its own and the accessibility event is raised here. The
// accessible name is set before it, so that a screen reader asking for the name gets that of the
// new part.
void TimelineItemCard::_focusOn(TimelineCardLayout::Target target) {
    _focused = target;
    const QString name = TimelineFocusCursor::targetName(cardLayout(), target);
    setAccessibleName(name);
    update();
    FocusToolTip::showSoon(this, name, cardLayout().targetRect(target).toAlignedRect());
    if (QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void TimelineItemCard::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    const QList<TimelineCardLayout::Target> targets = TimelineFocusCursor::targetsOf(cardLayout());
    if (targets.isEmpty())
        return;
    // Tab enters at the first part and Shift+Tab at the last. For other reasons, such as returning
    // to the window, the remembered part is kept if the layout still has it; if not, the first is
    // taken.
    if (event->reason() == Qt::BacktabFocusReason)
        _focusOn(targets.last());
    else if (event->reason() == Qt::TabFocusReason || !targets.contains(_focused))
        _focusOn(targets.first());
    else
        _focusOn(_focused);
}

void TimelineItemCard::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    FocusToolTip::hide();
    update();
}

bool TimelineItemCard::focusNextPrevChild(bool next) {
    const QList<TimelineCardLayout::Target> targets = TimelineFocusCursor::targetsOf(cardLayout());
    // A part that is missing gives index -1, and a forward step would turn that into a valid
    // looking 0, hence the separate `contains` test below. With two parts and the second focused,
    // a forward step gives 2, which is past the end, so focus leaves the card.
    const qsizetype at = targets.indexOf(_focused) + (next ? 1 : -1);
    if (hasFocus() && targets.contains(_focused) && at >= 0 && at < targets.size()) {
        _focusOn(targets.at(at));
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void TimelineItemCard::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        focusedTarget() != TimelineCardLayout::Target::none) {
        event->accept();
        activate(_focused);
        return;
    }
    // Keys that press nothing go to the base class, which ignores them so that a parent can still
    // handle them.
    QWidget::keyPressEvent(event);
}

void TimelineItemCard::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    activate(cardLayout().targetAt(event->position()));
}

void TimelineItemCard::activate(TimelineCardLayout::Target target) {
    dispatch(this, _item, cardLayout(), target, _onEditNote);
}

// Runs the action behind a target for whichever view shows the item. The caller passes the layout
// it is displaying, so the copied text and message belong to the card on screen. Asking for a
// target the layout lacks does nothing, and the note and question are tested again before they are
// dereferenced.
void TimelineItemCard::dispatch(QWidget *context, const TimelineItem &item,
                                const TimelineCardLayout &layout, TimelineCardLayout::Target target,
                                const EditHandler &onEditNote) {
    using Target = TimelineCardLayout::Target;
    if (!layout.hasTarget(target))
        return;
    switch (target) {
    case Target::copy:
        _copyText(context, layout.copyMessage(), layout.copyText());
        break;
    case Target::edit:
        if (item.note && onEditNote)
            onEditNote(*item.note);
        break;
    case Target::fullText:
        if (item.note)
            _showFullNote(context, *item.note);
        break;
    case Target::answer:
        if (item.question)
            openAnswer(context, *item.question);
        break;
    case Target::none:
        break;
    }
}

void TimelineItemCard::_copyText(QWidget *context, const QString &message, const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        CustomSnackBar::showError(context, QStringLiteral("متنی برای کپی وجود ندارد"));
        return;
    }
    Clipboard::instance().setText(trimmed);
    // The clipboard is already set at this point; a null context costs only the confirmation
    // message. The copy button of the full note sheet can pass null once its card is gone.
    if (context)
        CustomSnackBar::showSuccess(context, message);
}

// Does nothing when no Navigator is found for the context. The case title is looked up here, while
// the context still sits inside its workspace.
void TimelineItemCard::openAnswer(QWidget *context, const QuestionModel &question) {
    if (Navigator *navigator = Navigator::of(context))
        navigator->push(new QuestionDetailScreen(question, caseTitleAround(context)));
}

QString TimelineItemCard::caseTitleAround(const QWidget *context) {
    // Starts at the context itself and climbs the parent chain, so the nearest enclosing timeline
    // screen wins. A null context skips the loop and gives the empty text.
    for (const QWidget *widget = context; widget; widget = widget->parentWidget())
        if (const auto *screen = qobject_cast<const ProjectDetailTimelineScreen *>(widget))
            return screen->project().title;
    return QString();
}

void TimelineItemCard::contextMenuEvent(QContextMenuEvent *event) {
    if (!_item.question)
        return;
    event->accept();
    // The returned task is not awaited: the coroutine runs on by itself after this handler has
    // returned.
    showEntryMenu(this, _item, event->globalPos());
}

// Takes the item by value because the coroutine suspends while the menu is open and again while an
// answer loads. A reference into a list's rows could dangle if those rows were replaced in the
// meantime.
QCoro::Task<> TimelineItemCard::showEntryMenu(QWidget *context, TimelineItem item,
                                              QPoint globalPosition) {
    if (!item.question || !context)
        co_return;
    const ScreenGuard self(context);
    const QuestionModel question = *item.question;
    const bool brief = question.entryTypeId == QuestionDetailScreen::briefEntryTypeId;
    auto *menu = new PopupMenu(context);
    menu->setObjectName(QStringLiteral("timeline-entry-menu"));
    menu->addItem({QStringLiteral("timeline-entry-open"),
                   brief ? QStringLiteral("نمایش لایحه") : QStringLiteral("نمایش پاسخ کلورا"),
                   QStringLiteral("auto_awesome")});
    menu->addItem({QStringLiteral("timeline-entry-export-word"), DocumentExportBar::wordLabel,
                   QStringLiteral("description")});
    menu->addItem({QStringLiteral("timeline-entry-export-pdf"), DocumentExportBar::pdfLabel,
                   QStringLiteral("picture_as_pdf")});
    const QString chosen = co_await menu->choose(globalPosition);
    if (!self)
        co_return;
    // Reached only while the context is still there. deleteLater leaves the deletion to the event
    // loop, so the menu is not destroyed in the middle of the call that delivered the choice.
    menu->deleteLater();
    if (chosen == QStringLiteral("timeline-entry-open")) {
        openAnswer(context, question);
        co_return;
    }
    // Ends on anything but the two export keys, so further down a choice that is not Word must be
    // PDF.
    if (chosen != QStringLiteral("timeline-entry-export-word") &&
        chosen != QStringLiteral("timeline-entry-export-pdf"))
        co_return;
    ExportRequest request{caseTitleAround(context), brief, question.question,
                          question.answer.value_or(QString()).trimmed()};
    // The fetch happens only if the row's own answer is blank after trimming and it has an answer
    // id. A row that already holds its answer goes straight to the export without a network call.
    if (request.answerHtml.isEmpty() && question.aiAnswerId) {
        CustomSnackBar::showMessage(context, DocumentExportBar::busyText);
        try {
            AiAnswerApiService service;
            const std::optional<AiAnswerModel> fetched =
                co_await service.getAiAnswer(*question.aiAnswerId);
            if (!self)
                co_return;
            // An empty result leaves the request as it was, so the export then receives an empty
            // answer. A blank fetched question likewise doesn't overwrite the one from the row.
            if (fetched) {
                request.answerHtml = fetched->answer.trimmed();
                if (!fetched->question.trimmed().isEmpty())
                    request.questionText = fetched->question.trimmed();
            }
        } catch (const std::exception &error) {
            qCDebug(lcApp).noquote() << "AI answer loading failed: " + errorText(error);
            // The context may have gone while the request was failing, so the message is guarded
            // too. C++ forbids co_await inside a catch block, so anything added here must be
            // synchronous.
            if (self)
                CustomSnackBar::showError(context, QuestionDetailScreen::loadFailedText);
            co_return;
        }
    }
    co_await DocumentExportBar::exportFile(context, std::move(request),
                                           chosen == QStringLiteral("timeline-entry-export-word")
                                               ? DocumentExportBar::Format::word
                                               : DocumentExportBar::Format::pdf);
}

// Builds the sheet from top to bottom: type and close button, copy button, optional title, date,
// then the text, which takes the remaining height. The badge comes from the catalog entry for the
// note's type id, while the heading beside it is the type name stored in the note.
void TimelineItemCard::_showFullNote(QWidget *context, const NoteModel &note) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    const CaseEntryTypeInfo &type = CaseEntryTypeCatalog::byId(note.entryTypeId);
    auto *sheet = new BottomSheet;
    sheet->setObjectName(QStringLiteral("full-note-sheet"));
    sheet->setMaxHeightFraction(0.82);
    sheet->setShowDragHandle(false);

    auto *outer = new QWidget;
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(12, 12, 12, 12);
    auto *card = new CardSurface({.outline = std::nullopt, .radius = 24}, outer);
    outerLayout->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconBadge(
        type.icon, 34,
        {IconBadge::tint(SchemeColor::fixed(type.color), 0.12), SchemeColor::fixed(type.color),
         type.iconStyle == CaseEntryTypeInfo::IconStyle::round ? IconVariant::round
                                                               : IconVariant::filled,
         -1, 8, std::nullopt},
        card));
    row->addWidget(plainLabel(note.entryTypeName, AppFonts::vazir(16, QFont::Bold),
                              &ColorScheme::onSurface, card),
                   1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("full-note-close"));
    close->setAutoRaise(true);
    // Drawn with the colours in force when the sheet opens, unlike the labels, which are given a
    // scheme colour to resolve.
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, IconVariant::filled,
                                       colors.onSurfaceVariant, 22));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(40, 40);
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->close(); });
    row->addWidget(close);
    column->addLayout(row);
    column->addSpacing(12);

    auto *copy = new PrimaryButton(QStringLiteral("کپی متن"), MaterialIcons::contentCopy, card);
    copy->setObjectName(QStringLiteral("full-note-copy"));
    // The button's handler runs long after this function has returned, so it holds a copy of the
    // content instead of the `note` reference. The QPointer becomes null if the card is destroyed
    // first.
    QPointer<QWidget> where(card);
    const QString content = note.content;
    copy->setOnPressed(
        [where, content] { _copyText(where, QStringLiteral("متن یادداشت کپی شد"), content); });
    column->addWidget(copy);
    column->addSpacing(12);

    const QString title = note.title.value_or(QString()).trimmed();
    // A missing or blank title adds neither the label nor the gap under it.
    if (!title.isEmpty()) {
        column->addWidget(
            plainLabel(title, AppFonts::vazir(14, QFont::Bold), &ColorScheme::onSurface, card));
        column->addSpacing(8);
    }
    column->addWidget(plainLabel(JalaliDateUtils::formatDateTime(note.createdAt),
                                 AppFonts::vazir(11), &ColorScheme::onSurfaceVariant, card));
    column->addSpacing(12);

    auto *text = new QTextEdit(card);
    text->setObjectName(QStringLiteral("full-note-text"));
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(AppFonts::vazir(15));
    // Keeps the text area from filling its own background, so the card surface shows through.
    text->viewport()->setAutoFillBackground(false);
    text->setPlainText(note.content);
    // Must come after setPlainText, since the cursor can only select and format blocks that exist
    // by then. A proportional height of 180 means 1.8 times the normal line, and merging leaves
    // the blocks' other properties alone.
    QTextCursor cursor(text->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(180, QTextBlockFormat::ProportionalHeight);
    format.setAlignment(Qt::AlignJustify);
    cursor.mergeBlockFormat(format);
    column->addWidget(text, 1);

    sheet->setContent(outer);
    BottomSheet::show(context, sheet);
}

} // namespace kelvora

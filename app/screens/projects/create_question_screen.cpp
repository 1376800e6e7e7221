/*
 * Sends a legal question or a request for a brief about one case and closes with the answered
 * record. _isBriefMode decides which set of texts the page shows and which service call _submit
 * makes. While a request runs, WaitingOverlay covers the page except for the header's back
 * control, so the user may leave before the reply comes; code that resumes after an await
 * therefore checks that the page still exists and is not finished. A request ends with a record,
 * with a dialog listing missing information, or with a failure message, and after the last two the
 * typed text is still there.
 */
#include "screens/projects/create_question_screen.h"

#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "services/project_refresh_notifier.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/persian_digits.h"
#include "widgets/general/adaptive_button_label.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/dialog.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/plain_text_rules.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/themed.h"
#include "widgets/general/toast_host.h"
#include "widgets/general/web_action_width.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

const QString sparkleIcon = QStringLiteral("auto_awesome");
const QString sendIcon = QStringLiteral("send");
const QString responsibilityNote = QStringLiteral(
    "مشاوره‌ها و پاسخ‌های کلورا جایگزین مشاورهٔ تخصصی وکیل "
    "نیستند. "
    "مسئولیت "
    "تصمیم‌گیری و اقدامات بعدی بر عهدهٔ کاربر است.");
constexpr int barrierAlpha = 153; // black at 60 %
constexpr int spinnerDiameter = 42;
constexpr qreal spinnerStroke = 3;
constexpr qreal boxRadius = 16;
constexpr int cardWidth = 340;

// The texts that differ between the two modes.
struct ModeTexts {
    // Both instances in textsFor are filled by position and all the members are QString, so the
    // compiler does not notice swapped entries. A new or moved member needs the same change in
    // both lists.
    QString title;
    QString subtitle;
    QString inputLabel;
    QString inputHint;
    QString infoTitle;
    QString infoText;
    QString sendLabel;
    QString emptyMessage;
    QString subject; // what the minimum-length message is about
    QString preparingMessage;
    QString searchingMessage;
};

// The two sets are built on the first call and live until the program ends, so callers may keep
// the returned reference, even across an await.
const ModeTexts &textsFor(bool brief) {
    static const ModeTexts briefTexts{
        QStringLiteral("درخواست لایحه از هوش مصنوعی کلورا"),
        QStringLiteral("درخواست خود را بنویسید تا لایحه بر اساس پرونده و قوانین مرتبط تنظیم شود."),
        QStringLiteral("درخواست تنظیم لایحه"),
        QStringLiteral("موضوع، هدف، خواسته و توضیحاتی را که برای تنظیم لایحه مهم است بنویسید..."),
        QStringLiteral("لایحه بر اساس اطلاعات پرونده"),
        QStringLiteral(
            "کلورا لایحه را بر اساس درخواست شما، اطلاعات ثبت‌شدهٔ پرونده و "
            "قوانین "
            "مرتبط "
            "تنظیم می‌کند."),
        QStringLiteral("تنظیم لایحه"),
        QStringLiteral("لطفاً درخواست لایحه را وارد کنید"),
        QStringLiteral("درخواست لایحه"),
        QStringLiteral("در حال آماده‌سازی لایحه..."),
        QStringLiteral("در حال جست‌وجوی قوانین و تنظیم لایحه..."),
    };
    static const ModeTexts questionTexts{
        QStringLiteral("پرسش از هوش مصنوعی کلورا"),
        QStringLiteral("سؤال خود در مورد این پرونده را مطرح کنید تا پاسخ مستند دریافت کنید."),
        QStringLiteral("سؤال حقوقی"),
        QStringLiteral("سؤال خود را واضح و کامل بنویسید..."),
        QStringLiteral("روند پرونده در نظر گرفته می‌شود"),
        QStringLiteral(
            "کلورا یادداشت‌ها و رخدادهای پرونده را در پاسخ لحاظ می‌کند. "
            "نیازی "
            "به "
            "تکرارشان نیست."),
        QStringLiteral("دریافت مشاوره"),
        QStringLiteral("لطفاً سؤال خود را وارد کنید"),
        QStringLiteral("سؤال"),
        QStringLiteral("در حال آماده‌سازی پاسخ کلورا..."),
        QStringLiteral(
            "در حال جست‌وجوی قوانین مرتبط و دریافت پاسخ "
            "کلورا..."),
    };
    return brief ? briefTexts : questionTexts;
}

// Plain text format matters here because the missing-information dialog passes server text through
// this helper: any markup in it is shown literally.
QLabel *textLabel(const QString &text, const QFont &font, SchemeColor color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    Themed::setTextColor(label, std::move(color));
    return label;
}

QLabel *iconLabel(const QString &name, SchemeColor color, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    Themed::setIcon(label, name, IconVariant::round, std::move(color), size);
    // The fixed size keeps the layouts from stretching the label, so the icon keeps its place
    // beside wrapped text.
    label->setFixedSize(size, size);
    return label;
}

// Builds the finished record on the client from a reply, for both modes, so no second request is
// needed to show it. The caller picks the id: a brief has an entry id of its own, while a question
// uses its answer id. The times come from this device's clock.
QuestionModel answeredRecord(qint64 id, qint64 caseId, int entryTypeId, qint64 answerId,
                             QString question, std::optional<QString> answer) {
    QuestionModel record;
    record.id = id;
    record.caseId = caseId;
    record.entryTypeId = entryTypeId;
    // Only a positive id counts as a real answer: 17 is stored, while 0 leaves the field as the
    // model initialises it.
    if (answerId >= 1)
        record.aiAnswerId = answerId;
    record.question = std::move(question);
    record.answer = std::move(answer);
    record.answerSource = QuestionModel::assistantSource;
    record.status = QuestionModel::answered;
    // One moment for both: the record was asked and answered in the same request.
    record.createdAt = QDateTime::currentDateTime();
    record.answeredAt = record.createdAt;
    return record;
}

} // namespace

namespace create_question_detail {

// Wrapped text of at most `maxLines` lines, the last one ending in an ellipsis when cut.
class CappedText : public QWidget {
public:
    // Measuring and painting both go through _lines, so the height given to the layout fits the
    // lines that are drawn. A change to the wrapping belongs there and not in one of the two.
    CappedText(int maxLines, QWidget *parent) : QWidget(parent), _maxLines(maxLines) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void setText(const QString &text) {
        _text = text;
        // New text may wrap into a different number of lines, so the layout has to ask for the
        // height again as well as repaint.
        updateGeometry();
        update();
    }
    QString text() const { return _text; }
    void setTextFont(const QFont &font) {
        setFont(font);
        updateGeometry();
    }
    void setColor(const QColor &color) {
        // Colour does not affect the size, so a repaint is enough.
        _color = color;
        update();
    }
    // Layouts ask this first; without it they would take the height from sizeHint, which is worked
    // out for a width of 200.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounded up so the last line is not clipped: two lines of 20.3 pixels make 40.6 and give
        // 41.
        return int(std::ceil(_lines(width).size() * QFontMetricsF(font()).lineSpacing()));
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    // The zero width lets a layout squeeze the text as narrow as it needs, while the height
    // follows the current width.
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(_color);
        painter.setFont(font());
        const QFontMetricsF metrics(font());
        qreal y = 0;
        for (const QString &line : _lines(width())) {
            // Each line gets a strip one line spacing high, the same step heightForWidth
            // multiplies by. AlignAbsolute keeps the side chosen here from being mirrored again in
            // a right-to-left layout.
            painter.drawText(QRectF(0, y, width(), metrics.lineSpacing()),
                             int(Qt::AlignVCenter | Qt::AlignAbsolute |
                                 (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft)),
                             line);
            y += metrics.lineSpacing();
        }
    }

private:
    QStringList _lines(int width) const {
        QStringList lines;
        // Empty text or a widget without width has no lines, which makes the height 0.
        if (_text.isEmpty() || width <= 0)
            return lines;
        QTextLayout layout(_text, font());
        QTextOption option;
        // Breaks between words where possible and inside a word only when it is wider than the
        // line, so a long unbroken string cannot run out of the widget.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        while (lines.size() < _maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width must be set before the length is read, since this call is what fills the
            // line with text.
            line.setLineWidth(width);
            const int start = line.textStart();
            // Cuts only on the last allowed line, and only if text remains after it. With two
            // lines and 50 characters, a second line starting at 30 and holding 15 ends at 45, so
            // it is elided; one holding 20 ends at 50 and is kept whole.
            if (lines.size() == _maxLines - 1 && start + line.textLength() < _text.size()) {
                // Gets all the remaining text and not just the part that fits, because elidedText
                // adds the ellipsis only when its input is too wide.
                lines << QFontMetrics(font()).elidedText(_text.mid(start), Qt::ElideRight, width);
                break;
            }
            // A wrapped line can keep the space it was broken at; trimming it lets the visible
            // text reach the edge it is aligned to.
            lines << _text.mid(start, line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    int _maxLines;
    QString _text;
    QColor _color;
};

// The title banner: the sparkle icon, the title shrunk to one line and the subtitle.
class Banner : public QWidget {
public:
    explicit Banner(QWidget *parent) : QWidget(parent) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(18, 16, 18, 16);
        row->setSpacing(14);
        row->addWidget(iconLabel(sparkleIcon, &ThemeConfigs::onTitleBanner, 34, this), 0,
                       Qt::AlignVCenter);
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        _title = new AdaptiveButtonLabel(QString(), this);
        _title->setObjectName(QStringLiteral("create-question-banner-title"));
        _title->setTextFont(AppFonts::vazir(18, 800));
        _title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        column->addWidget(_title);
        _subtitle = new CappedText(2, this);
        _subtitle->setObjectName(QStringLiteral("create-question-banner-subtitle"));
        _subtitle->setTextFont(AppFonts::vazir(13));
        column->addWidget(_subtitle);
        row->addLayout(column, 1);
        // Both colours come from the same theme colour, the subtitle's at 88 % opacity, so one
        // callback keeps them matched when the theme changes.
        Themed::follow(this, [this] {
            const QColor text = ThemeConfigs::onTitleBanner(CurrentTheme::get().colors);
            _title->setColor(text);
            QColor faded = text;
            faded.setAlphaF(0.88f);
            _subtitle->setColor(faded);
        });
    }
    void setTexts(const QString &title, const QString &subtitle) {
        _title->setText(title);
        _subtitle->setText(subtitle);
    }
    QString title() const { return _title->text(); }
    QString subtitle() const { return _subtitle->text(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen the rounded shape is only filled; the default pen would draw an outline
        // around it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemeConfigs::titleBannerBackground(CurrentTheme::get().colors));
        painter.drawRoundedRect(rect(), boxRadius, boxRadius);
    }

private:
    AdaptiveButtonLabel *_title;
    CappedText *_subtitle;
};

// The single input: its label always above, a filled rounded box of fixed height holding the
// edit icon and the editor, and the validation message under it.
class InputBox : public QWidget {
public:
    explicit InputBox(QWidget *parent) : QWidget(parent) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        _label = textLabel(QString(), AppFonts::vazir(14, 700), &ColorScheme::onSurface, this);
        _label->setObjectName(QStringLiteral("create-question-input-label"));
        column->addWidget(_label);

        _box = new QWidget(this);
        // With a fixed height, long text scrolls inside the editor and does not push the rest of
        // the page down.
        _box->setFixedHeight(CreateQuestionScreen::inputHeight);
        // The filter lets this class paint the box without a subclass for it. The editor is
        // watched too, because its focus decides how the box is outlined.
        _box->installEventFilter(this);
        auto *row = new QHBoxLayout(_box);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(8);
        row->addWidget(iconLabel(MaterialIcons::edit, &ColorScheme::primary, 20, _box), 0,
                       Qt::AlignTop);
        _editor = new QPlainTextEdit(_box);
        _editor->setObjectName(QStringLiteral("create-question-input"));
        _editor->setFrameShape(QFrame::NoFrame);
        _editor->setLayoutDirection(Qt::RightToLeft);
        _editor->setFont(AppFonts::vazir(15));
        // The viewport would otherwise paint its own background over the fill drawn by _paintBox.
        _editor->viewport()->setAutoFillBackground(false);
        // The box draws the outline; the editor only its text.
        _editor->setStyleSheet(QStringLiteral(
            "QPlainTextEdit { background: transparent; border: none; padding: 0; margin: 0; }"));
        PlainTextRules::alignByDirection(_editor);
        _editor->installEventFilter(this);
        row->addWidget(_editor, 1);
        column->addWidget(_box);

        _error = textLabel(QString(), AppFonts::vazir(12), &ColorScheme::error, this);
        _error->setObjectName(QStringLiteral("create-question-error"));
        _error->hide();
        column->addWidget(_error);
    }

    QPlainTextEdit *editor() const { return _editor; }
    void setLabel(const QString &label) {
        _label->setText(label);
        // The label is not tied to the editor as its buddy, so its text is also handed over for
        // screen readers.
        _editor->setAccessibleName(label);
    }
    void setHint(const QString &hint) { _editor->setPlaceholderText(hint); }
    // An empty string clears the error. The box is repainted in either case because _paintBox
    // reads the label's text to choose the outline colour.
    void setError(const QString &error) {
        _error->setText(error);
        _error->setVisible(!error.isEmpty());
        _box->update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A focus change repaints the editor but not the box around it, so the box is asked to
        // redraw its outline.
        if (watched == _editor &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            _box->update();
        if (watched == _box && event->type() == QEvent::Paint)
            _paintBox();
        // The base class returns false, so the event goes on to its target: the editor still
        // handles its focus change, and the box, a plain widget, draws nothing over what was just
        // painted.
        return QWidget::eventFilter(watched, event);
    }

private:
    void _paintBox() {
        const Theme &theme = CurrentTheme::get();
        const ColorScheme &colors = theme.colors;
        QPainter painter(_box);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool focused = _editor->hasFocus();
        // An error takes over the outline's colour but not its width, so a failed field still
        // shows whether it has the focus.
        const bool failed = !_error->text().isEmpty();
        QColor outline = focused ? colors.primary : colors.outline;
        if (failed)
            outline = colors.error;
        const qreal width = focused ? theme.focusedBorderWidth : 1;
        painter.setPen(QPen(outline, width));
        painter.setBrush(theme.isDark() ? QColor(0, 0, 0, 77) : QColor(0xFA, 0xFA, 0xFA));
        // A pen is centred on its path, so half its width would fall outside the box and be
        // clipped. With a width of 1 the inset is 0.5, and the outline covers exactly the
        // outermost pixel.
        const qreal inset = width / 2;
        painter.drawRoundedRect(QRectF(_box->rect()).adjusted(inset, inset, -inset, -inset),
                                theme.fieldRadius, theme.fieldRadius);
    }

    QLabel *_label;
    QWidget *_box;
    QPlainTextEdit *_editor;
    QLabel *_error;
};

// Covers the whole page while a request runs: a barrier that taps do not dismiss and a card
// with the spinner and the messages. The header's back control is cut out of it, so the user
// can still leave; the back keys pass through to the navigator as well.
class WaitingOverlay : public QWidget {
public:
    explicit WaitingOverlay(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("create-question-overlay"));
        setFocusPolicy(Qt::StrongFocus);
        _card = new QWidget(this);
        _card->setObjectName(QStringLiteral("create-question-overlay-card"));
        // As in InputBox, the card is a plain widget whose background is painted from the event
        // filter.
        _card->installEventFilter(this);
        auto *column = new QVBoxLayout(_card);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(14);
        auto *spinner = new ProgressSpinner(_card);
        spinner->setDiameter(spinnerDiameter);
        spinner->setStrokeWidth(spinnerStroke);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        _message = textLabel(QString(), AppFonts::vazir(15, 700), &ColorScheme::onSurface, _card);
        _message->setObjectName(QStringLiteral("create-question-loading-message"));
        _message->setAlignment(Qt::AlignCenter);
        column->addWidget(_message);
        auto *wait = textLabel(CreateQuestionScreen::waitText, AppFonts::vazir(13),
                               &ColorScheme::onSurfaceVariant, _card);
        wait->setAlignment(Qt::AlignCenter);
        column->addWidget(wait);
        hide();
    }

    void setMessage(const QString &message) {
        _message->setText(message);
        // A new message may wrap into more or fewer lines, so the card is measured and centred
        // again.
        _placeCard();
    }
    QString message() const { return _message->text(); }
    // Leaves `hole` (the back control, in this widget's coordinates) uncovered.
    void setHole(const QRect &hole) {
        // A masked-out area is neither painted nor hit by the mouse, so a click there reaches the
        // control underneath. An empty rectangle means there is no back control and the whole page
        // is covered.
        if (hole.isEmpty())
            clearMask();
        else
            setMask(QRegion(rect()).subtracted(QRegion(hole)));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, barrierAlpha));
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == _card && event->type() == QEvent::Paint) {
            QPainter painter(_card);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(CurrentTheme::get().colors.surface);
            painter.drawRoundedRect(_card->rect(), boxRadius, boxRadius);
        }
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        _placeCard();
    }
    void showEvent(QShowEvent *event) override {
        // Placed again on showing, so the card's position does not depend on a resize having come
        // first.
        QWidget::showEvent(event);
        _placeCard();
    }
    void mousePressEvent(QMouseEvent *event) override { _swallowUnlessBack(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { _swallowUnlessBack(event); }
    // The second press of a quick double tap arrives as this event, so it has to be swallowed
    // separately.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    // An unaccepted wheel event would be passed on to the page.
    void wheelEvent(QWheelEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override {
        // Escape, the Back key and Alt+Left count as going back. Other keys are accepted and end
        // here, so typing during the wait has no effect.
        const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
                          (event->key() == Qt::Key_Left && event->modifiers() & Qt::AltModifier);
        if (back)
            event->ignore(); // on to the navigator, which closes the page
        else
            event->accept();
    }
    // Tab stays here: nothing under the barrier can take the focus.
    bool focusNextPrevChild(bool) override { return true; }

private:
    // Centred, at a fixed width so the wrapped messages get the lines they need.
    void _placeCard() {
        // Leaves 24 pixels on each side, within limits: a page 320 wide gives a card of 272 at x =
        // 24, one 800 wide gives the full 340 at x = 230. The lower limit of 200 wins on very
        // narrow pages, even over the margins.
        const int cardW = std::clamp(width() - 48, 200, cardWidth);
        // The card is in no layout of the overlay, so its height is asked for here, at the width
        // just chosen, because the labels wrap.
        const int cardH = _card->layout()->totalHeightForWidth(cardW);
        _card->setGeometry((width() - cardW) / 2, (height() - cardH) / 2, cardW, cardH);
    }
    static void _swallowUnlessBack(QMouseEvent *event) {
        // An ignored mouse event moves on to the parent, which lets the mouse's back button leave
        // the page. Other buttons stop at the barrier.
        if (event->button() == Qt::BackButton)
            event->ignore();
        else
            event->accept();
    }

    QWidget *_card;
    QLabel *_message;
};

} // namespace create_question_detail

using namespace create_question_detail;

CreateQuestionScreen::CreateQuestionScreen(Inputs inputs, QWidget *parent)
    : Page(nullptr, parent), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("create-question-screen"));
    setLayoutDirection(Qt::RightToLeft);

    auto *outerWidget = new QWidget;
    auto *outer = new QVBoxLayout(outerWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *pageWidget = new QWidget;
    auto *page = new QVBoxLayout(pageWidget);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    _header = new CustomAppBar(QString(), pageWidget);
    _header->setObjectName(QStringLiteral("create-question-header"));
    page->addWidget(_header);

    auto *bannerHolder = new QWidget(pageWidget);
    auto *bannerLayout = new QVBoxLayout(bannerHolder);
    bannerLayout->setContentsMargins(16, 4, 16, 8);
    _banner = new Banner(bannerHolder);
    _banner->setObjectName(QStringLiteral("create-question-banner"));
    bannerLayout->addWidget(_banner);
    page->addWidget(bannerHolder);

    auto *scroll = new QScrollArea(pageWidget);
    scroll->setObjectName(QStringLiteral("create-question-scroll"));
    // The content takes the viewport's width, so labels wrap and there is nothing to scroll
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(14);
    _input = new InputBox(inner);
    column->addWidget(_input);

    auto *info = new QFrame(inner);
    info->setObjectName(QStringLiteral("create-question-info"));
    Themed::setStyleSheet(info, [](const Theme &theme) {
        QColor fill = theme.colors.primaryContainer;
        fill.setAlphaF(0.45f);
        // The id selector keeps the style off the labels inside the frame. HexArgb is needed
        // because the default colour name drops the alpha: 0.45 of 255 is about 115, written as 73
        // in front of the colour digits.
        return QStringLiteral("#create-question-info { background: %1; border-radius: 14px; }")
            .arg(fill.name(QColor::HexArgb));
    });
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(14, 12, 14, 12);
    infoRow->setSpacing(10);
    infoRow->addWidget(iconLabel(MaterialIcons::info, &ColorScheme::primary, 22, info), 0,
                       Qt::AlignTop);
    auto *infoColumn = new QVBoxLayout;
    infoColumn->setSpacing(4);
    _infoTitle = textLabel(QString(), AppFonts::vazir(14, 700), &ColorScheme::onSurface, info);
    _infoTitle->setObjectName(QStringLiteral("create-question-info-title"));
    infoColumn->addWidget(_infoTitle);
    _infoText = textLabel(QString(), AppFonts::vazir(13), &ColorScheme::onSurfaceVariant, info);
    _infoText->setObjectName(QStringLiteral("create-question-info-text"));
    infoColumn->addWidget(_infoText);
    infoRow->addLayout(infoColumn, 1);
    column->addWidget(info);

    auto *note =
        textLabel(responsibilityNote, AppFonts::vazir(12), &ColorScheme::onSurfaceVariant, inner);
    note->setObjectName(QStringLiteral("create-question-note"));
    column->addWidget(note);
    column->addStretch(1);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turns it on; the page shows through
    page->addWidget(scroll, 1);

    // The action bar under a thin rule; on wide windows the row keeps to the start side.
    auto *bar = new QFrame(pageWidget);
    bar->setObjectName(QStringLiteral("create-question-actions"));
    ToastHost::addBottomActionArea(bar);
    Themed::setStyleSheet(bar, [](const Theme &theme) {
        return QStringLiteral("#create-question-actions { border-top: 1px solid %1; }")
            .arg(theme.colors.outlineVariant.name());
    });
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 12);
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(12);
    // Created without a label; _applyMode fills it in for the current mode.
    _sendButton = new PrimaryButton(QString(), sendIcon, actions);
    _sendButton->setObjectName(QStringLiteral("create-question-send"));
    ShortcutBindings::bindButton(_sendButton);
    _sendButton->setFixedHeight(actionHeight);
    _sendButton->setOnPressed([this] { _submit(); });
    actionRow->addWidget(_sendButton, 1);
    _cancelButton = new SecondaryButton(QStringLiteral("انصراف"), MaterialIcons::close, actions);
    _cancelButton->setObjectName(QStringLiteral("create-question-cancel"));
    _cancelButton->setFixedHeight(actionHeight);
    // Keeps the cancel button at its own width, so the send button, with the row's only stretch,
    // takes the rest.
    _cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Closes without handing over a record, unlike the successful end of _submit.
    _cancelButton->setOnPressed([this] { close(); });
    actionRow->addWidget(_cancelButton);
    barLayout->addWidget(new WebActionWidth(actions, actionsMaxWidth, Qt::AlignLeading, bar));
    page->addWidget(bar);

    outer->addWidget(new ResponsivePageWidth(pageWidget, pageMaxWidth, true), 1);
    setContent(outerWidget);

    // Has to exist before _resetForm, which reaches it through _setSubmitting. It is a child of
    // the page outside any layout, so _placeOverlay sizes it.
    _overlay = new WaitingOverlay(this);
    _resetForm();
}

void CreateQuestionScreen::setInputs(Inputs inputs) {
    // Setting equal inputs again leaves the form alone, so typed text survives. Different inputs
    // start the form over and replace that text.
    if (inputs == _inputs)
        return;
    _inputs = std::move(inputs);
    _resetForm();
}

QString CreateQuestionScreen::text() const {
    // Returns the text as typed; validationError and _submit do their own trimming.
    return _input->editor()->toPlainText();
}

// Works on the text alone, without a screen, and returns an empty string when the text is valid.
QString CreateQuestionScreen::validationError(const QString &text, bool briefMode) {
    const ModeTexts &texts = textsFor(briefMode);
    const QString trimmed = text.trimmed();
    // Tested before the length, so input made only of spaces gets the message about an empty field
    // and not the one about the minimum.
    if (trimmed.isEmpty())
        return texts.emptyMessage;
    // QString counts UTF-16 code units, which is the length the rule is written in.
    if (trimmed.size() < minimumLength)
        return texts.subject + QStringLiteral(" باید حداقل ") +
               PersianDigits::number(minimumLength) + QStringLiteral(" کاراکتر باشد");
    return {};
}

std::optional<QuestionModel> CreateQuestionScreen::questionFromResult(const QVariant &result) {
    // A page left without an answer gives a result that holds no record, which becomes an empty
    // optional here and not a default-built question.
    if (!result.canConvert<QuestionModel>())
        return std::nullopt;
    return result.value<QuestionModel>();
}

void CreateQuestionScreen::_resetForm() {
    // Ends any waiting state first, so the new form starts uncovered and with its buttons enabled.
    _setSubmitting(false);
    _isBriefMode = _inputs.startWithBrief;
    // Replaces whatever was typed and also clears the editor's undo history.
    _input->editor()->setPlainText(_inputs.initialText);
    _input->setError(QString());
    _applyMode();
}

void CreateQuestionScreen::_applyMode() {
    // Writes the texts that stay on the page. The validation and waiting messages are looked up
    // when they are needed, so a new permanent text has to be added here to follow the mode.
    const ModeTexts &texts = textsFor(_isBriefMode);
    _header->setTitle(texts.title);
    _banner->setTexts(texts.title, texts.subtitle);
    _input->setLabel(texts.inputLabel);
    _input->setHint(texts.inputHint);
    _infoTitle->setText(texts.infoTitle);
    _infoText->setText(texts.infoText);
    _sendButton->setText(texts.sendLabel);
    _sendButton->setAccessibleName(texts.sendLabel);
    _sendButton->update();
}

void CreateQuestionScreen::_setSubmitting(bool submitting) {
    _isSubmitting = submitting;
    _sendButton->setEnabled(!submitting);
    _cancelButton->setEnabled(!submitting);
    // Shows the stored message, so _submit calls _setLoadingMessage before this to avoid opening
    // with an old one.
    _overlay->setMessage(_loadingMessage);
    _overlay->setVisible(submitting);
    if (submitting) {
        // Placed at each start and not only on resize, because the header may have shown or hidden
        // its back control since then.
        _placeOverlay();
        _overlay->raise();
        // Moves the keyboard away from the editor, so keys pressed during the wait go through the
        // overlay's own handling.
        _overlay->setFocus(Qt::OtherFocusReason);
    }
}

void CreateQuestionScreen::_setLoadingMessage(const QString &message) {
    // Stored as well as shown, because _setSubmitting hands the stored text to the overlay again.
    _loadingMessage = message;
    _overlay->setMessage(message);
}

void CreateQuestionScreen::resizeEvent(QResizeEvent *event) {
    Page::resizeEvent(event);
    _placeOverlay();
}

void CreateQuestionScreen::_placeOverlay() {
    // The size comes first: setHole builds its mask from the overlay's current rectangle.
    _overlay->setGeometry(rect());
    // Stays empty when the header shows no back control, which makes setHole remove the mask.
    QRect hole;
    if (_header->isBackShown()) {
        QAbstractButton *back = _header->titleArea();
        // Translated from the button's coordinates to the page's. The overlay starts at the page's
        // origin, so the same numbers hold there: a 40 by 40 button at (300, 8) gives a hole at
        // (300, 8) of that size.
        hole = QRect(back->mapTo(this, QPoint(0, 0)), back->size());
    }
    _overlay->setHole(hole);
}

QCoro::Task<> CreateQuestionScreen::_submit() {
    // The button is disabled during a request, but its shortcut and other callers are stopped by
    // this test as well.
    if (_isSubmitting)
        co_return;
    const QString error = validationError(text(), _isBriefMode);
    // Also called with an empty string, which removes the message of an earlier failed attempt.
    _input->setError(error);
    if (!error.isEmpty())
        co_return;

    // Tested before isFinished() after each await, because that call needs a living page. The
    // second test covers a page that was closed during the wait but still exists.
    const ScreenGuard self(this);
    // Mode and text are copied now, since setInputs can change both while the request is running.
    const bool brief = _isBriefMode;
    const ModeTexts &texts = textsFor(brief);
    const QString sent = text().trimmed();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    _setLoadingMessage(texts.preparingMessage);
    _setSubmitting(true);
    // Kept by this frame, so a reply arriving after the page is gone still has its service.
    const std::shared_ptr<LegalApiService> api = _legalApi;
    try {
        bool parsed = false;
        // Sets parsed to false for empty text, stray letters or a number too large for 64 bits:
        // "42" gives 42, "12a" is refused.
        const qint64 caseId = _inputs.caseId.toLongLong(&parsed, 10);
        if (!parsed)
            throw StateError(invalidCaseIdMessage);
        // Thrown inside the try block, a bad id is reported by the same handler as a failed
        // request, and the form is usable again afterwards.
        _setLoadingMessage(texts.searchingMessage);

        QuestionModel record;
        if (brief) {
            const LegalBriefResult result = co_await api->createBriefForCase(caseId, sent);
            if (!self || isFinished())
                co_return;
            // No record comes out of this branch: the page stays open with its text, so the user
            // can add what is missing and send it again.
            if (result.needsMoreInformation()) {
                // Submitting lasts until the dialog closes, but the dialog is shown alone.
                _overlay->hide();
                // The result is passed by reference, which holds because it lives in this
                // suspended frame until the dialog is done.
                co_await _showMissingInformation(result);
                if (self && !isFinished())
                    _setSubmitting(false);
                co_return;
            }
            // A brief carries separate entry and answer ids; in the question branch below the
            // answer id fills both places.
            record = answeredRecord(result.entryId, result.caseId, briefEntryTypeId,
                                    result.answerId, result.request, result.brief);
        } else {
            const LegalQuestionAnswerResult result =
                co_await api->createQuestionAndAnswerForCase(caseId, sent);
            if (!self || isFinished())
                co_return;
            record = answeredRecord(result.answerId, result.caseId, questionEntryTypeId,
                                    result.answerId, result.question, result.answer);
        }
        // Reached only with a finished record, so neither missing information nor a failure makes
        // listeners reload.
        ProjectRefreshNotifier::instance().notifyChanged();
        // Wrapped as the type that questionFromResult unpacks on the caller's side.
        close(QVariant::fromValue(record));
        co_return;
    } catch (const std::exception &failure) {
        // Logged before the page is checked, so a failure that arrives after the user has left is
        // still recorded.
        qCDebug(lcApp).noquote() << "Question registration failed: " + errorText(failure);
        if (!self || isFinished())
            co_return;
        CustomSnackBar::showFailure(this, failure, failedMessage);
    }
    // Only a caught failure gets this far, as the other paths have returned. The overlay comes
    // down and the text is kept for another try.
    if (self && !isFinished())
        _setSubmitting(false);
}

QCoro::Task<> CreateQuestionScreen::_showMissingInformation(const LegalBriefResult &result) {
    auto *dialog = new Dialog;
    dialog->setObjectName(QStringLiteral("create-question-missing-info"));
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setTitle(missingInfoTitle);

    auto *body = new QWidget;
    body->setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The server's own message is preferred; the fixed text stands in only when the reply has
    // none.
    auto *message = textLabel(result.message.value_or(missingInfoFallback), AppFonts::vazir(14),
                              &ColorScheme::onSurface, body);
    message->setObjectName(QStringLiteral("create-question-missing-info-message"));
    column->addWidget(message);
    // Each item is a label of its own, so long ones wrap separately. An empty list leaves just the
    // message.
    for (const QString &item : result.missingInformation) {
        auto *line = textLabel(QStringLiteral("• ") + item, AppFonts::vazir(14),
                               &ColorScheme::onSurface, body);
        line->setObjectName(QStringLiteral("create-question-missing-info-item"));
        column->addWidget(line);
    }
    dialog->setBody(body);
    auto *ok = new DialogActionButton(missingInfoAction, DialogActionButton::Kind::filled);
    ok->setObjectName(QStringLiteral("create-question-missing-info-ok"));
    dialog->addActionButton(ok, true);
    // Suspends until the dialog is closed. Its outcome is not read, and unlocking the page is left
    // to _submit.
    co_await Dialog::show(this, dialog);
}

} // namespace kelvora

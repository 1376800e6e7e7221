/*
 * Collects a title and a description, sends them to the case service and then opens the new case.
 * The form's submit and the bottom button both lead to _submit, which validates, locks the page
 * through _setSubmitting and awaits the reply. A failure unlocks the page and shows a message,
 * with the typed text left in place. A success pushes the detail page and, once that has been
 * left, closes this one with true.
 */
#include "screens/projects/create_case_screen.h"

#include "configs/theme.h"
#include "models/project_model.h"
#include "screens/projects/project_pages.h"
#include "services/project_refresh_notifier.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/persian_digits.h"
#include "utils/readable_color.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/case_form.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/themed.h"
#include "widgets/general/toast_host.h"
#include "widgets/general/web_action_width.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The mark of a required field: the error colour, a shade darker on light pages where the
// small glyph would not read at 4.5:1.
QColor requiredMarkColor(const ColorScheme &colors) {
    return colors.dark ? colors.error
                       : ReadableColor::on(colors.error, colors.surfaceContainerHighest);
}

// A rich-text label whose markup names colours of the theme: written again after each change.
QLabel *richLabel(std::function<QString(const ColorScheme &)> html, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    // The label is created without text and gets it only from this callback, which looks up the
    // current colours on each run. Capturing the colours instead would freeze those of the first
    // theme.
    Themed::follow(label, [label, html = std::move(html)] {
        label->setText(html(CurrentTheme::get().colors));
    });
    return label;
}

// The modal shade over the form while the case is being created.
class SubmittingOverlay : public QWidget {
public:
    explicit SubmittingOverlay(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("create-case-overlay"));
        // Mouse events that the overlay or its card leave unhandled stop here and do not travel on
        // to the page.
        setAttribute(Qt::WA_NoMousePropagation);
        auto *column = new QVBoxLayout(this);
        // Equal stretches above and below the card keep it in the vertical middle.
        column->addStretch(1);
        auto *card = new QWidget(this);
        card->setObjectName(QStringLiteral("create-case-overlay-card"));
        // A plain child widget does not fill its background by default, so without this the shade
        // would show through the card.
        card->setAutoFillBackground(true);
        Themed::setColor(card, QPalette::Window, &ColorScheme::surface);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(24, 20, 24, 20);
        inner->setSpacing(12);
        inner->addWidget(new ProgressSpinner(card), 0, Qt::AlignHCenter);
        auto *text = new QLabel(QStringLiteral("در حال ایجاد پرونده..."), card);
        text->setTextFormat(Qt::PlainText);
        text->setFont(AppFonts::vazir(14));
        inner->addWidget(text, 0, Qt::AlignHCenter);
        column->addWidget(card, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 135)); // black at about 53 %
    }
    // Taps on the shade do nothing.
    void mousePressEvent(QMouseEvent *) override {}
    void mouseReleaseEvent(QMouseEvent *) override {}
};

// The bottom bar: a thin top border over the action.
class BottomBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), CurrentTheme::get().colors.outlineVariant);
    }
};

} // namespace

// Forwards to CaseForm, so the rule for titles is kept in one place.
QString CreateCaseScreen::titleError(const QString &title) {
    return CaseForm::titleError(title);
}

CreateCaseScreen::CreateCaseScreen(QWidget *parent) : Page(nullptr, parent) {
    setObjectName(QStringLiteral("create-case-screen"));
    setLayoutDirection(Qt::RightToLeft);

    auto *inner = new QWidget;
    auto *outer = new QVBoxLayout(inner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header = new CustomAppBar(QStringLiteral("ثبت پرونده جدید"), inner);
    header->setShowAccount(true);
    header->setShowNotifications(true);
    outer->addWidget(header);

    auto *form = new CaseForm(QStringLiteral("create-case-"));
    // Enter in the form and the button below share one path. The returned task is dropped on
    // purpose: a QCoro task starts at once and runs on without its handle.
    form->setOnSubmit([this] { _submit(); });
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    column->addWidget(richLabel(
        [](const ColorScheme &colors) {
            // One arg() call with several values fills the markers in a single pass, so a percent
            // sign inside an inserted text is not taken for a marker.
            return QStringLiteral("<span style=\"font-size:14px; font-weight:700; color:%1\">%2"
                                  "</span> <span style=\"font-size:14px; color:%3\">*</span>")
                .arg(colors.onSurface.name(), QStringLiteral("عنوان پرونده یا موضوع حقوقی"),
                     requiredMarkColor(colors).name());
        },
        form));
    _title = form->addTitleField(column, {}, QStringLiteral("مثلاً: اختلاف قرارداد اجاره "));
    _title->setMaxLength(titleMaxLength);
    column->addSpacing(8);
    column->addWidget(richLabel(
        [](const ColorScheme &colors) {
            return QStringLiteral("<span style=\"font-size:14px; font-weight:700; color:%1\">%2"
                                  "</span> <span style=\"font-size:12px; color:%3\">%4</span>")
                .arg(colors.onSurface.name(), QStringLiteral("توضیحات پرونده"),
                     colors.onSurfaceVariant.name(), QStringLiteral("(اختیاری)"));
        },
        form));
    _description =
        form->addField(column, QStringLiteral("description"), {},
                       QStringLiteral("موضوع و اتفاقات مهم پرونده را بنویسید..."), {}, 7, 12);
    _description->setMaxLength(descriptionMaxLength);
    column->addWidget(_description);
    // Written by hand for the empty field, because the handler below runs only once the text
    // changes.
    _counter =
        new QLabel(QStringLiteral("۰/%1").arg(PersianDigits::number(descriptionMaxLength)), form);
    _counter->setObjectName(QStringLiteral("create-case-description-counter"));
    _counter->setFont(AppFonts::vazir(12));
    _counter->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Counts the raw text, including outer spaces that _submit later trims: three letters followed
    // by two spaces show as 5.
    connect(_description, &CustomTextField::textChanged, this, [this] {
        _counter->setText(
            QStringLiteral("%1/%2").arg(PersianDigits::number(_description->text().size()),
                                        PersianDigits::number(descriptionMaxLength)));
    });
    column->addWidget(_counter);
    // Takes the spare height, so the fields stay at the top of a tall window.
    column->addStretch(1);

    outer->addWidget(form->scrolled(760, inner), 1);

    auto *bar = new BottomBar(inner);
    ToastHost::addBottomActionArea(bar);
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 12);
    _create = new PrimaryButton(QStringLiteral("ایجاد پرونده"), QStringLiteral("add"), bar);
    _create->setObjectName(QStringLiteral("create-case-submit"));
    ShortcutBindings::bindButton(_create);
    _create->setFixedHeight(52);
    _create->setOnPressed([this] { _submit(); });
    barLayout->addWidget(new WebActionWidth(_create, 260, Qt::AlignLeading, bar));
    // Uses the same 760 limit as the form above, so the action stays in line with the fields.
    outer->addWidget(new ResponsivePageWidth(bar, 760));
    setContent(inner);

    // The overlay is a direct child of the page and sits in no layout, so resizeEvent and
    // _setSubmitting have to size it.
    _overlay = new SubmittingOverlay(this);
    // Without this the overlay would appear together with the page, since children are shown with
    // their parent unless hidden explicitly.
    _overlay->hide();
}

void CreateCaseScreen::resizeEvent(QResizeEvent *event) {
    Page::resizeEvent(event);
    _overlay->setGeometry(rect());
}

// The one place that changes the flag, the button and the overlay, so the three cannot disagree.
// The overlay is sized before it is shown and raised above its siblings afterwards.
void CreateCaseScreen::_setSubmitting(bool submitting) {
    _submitting = submitting;
    _create->setEnabled(!submitting);
    _overlay->setGeometry(rect());
    _overlay->setVisible(submitting);
    if (submitting)
        _overlay->raise();
}

QCoro::Task<> CreateCaseScreen::_submit() {
    // The flag is tested first, so a second trigger during a running request ends here without
    // even validating.
    if (_submitting || !_title->validate())
        co_return;
    // The page can be destroyed while this coroutine is suspended, so self is tested after each
    // await before a member is used.
    const ScreenGuard self(this);
    // Copied before the await: the title sent to the server is the same one put into the model
    // below.
    const QString title = _title->text().trimmed();
    const QString description = _description->text().trimmed();
    _setSubmitting(true);
    // Awaits stay outside the handlers: the compiler mishandles coroutine locals there.
    std::optional<CreateCaseResult> created;
    QString failure;
    try {
        created = co_await _caseService.createProjectV2(title, description);
    } catch (const std::exception &error) {
        // Nothing in this handler touches the page, because whether it still exists is only tested
        // afterwards. The message is kept in a local until then.
        qCDebug(lcApp) << "Case creation failed:" << errorText(error);
        failure = CustomSnackBar::failureText(
            error, QStringLiteral("ایجاد پرونده انجام نشد. لطفاً دوباره تلاش کنید."));
    }
    if (!self)
        co_return;
    // Empty only when the call threw, so this is the failure path. The page is unlocked and the
    // user can try again.
    if (!created) {
        _setSubmitting(false);
        CustomSnackBar::showError(this, failure);
        co_return;
    }
    // Sent before the detail page opens, so listeners need not wait until the user comes back.
    ProjectRefreshNotifier::instance().notifyChanged();
    // Built from the reply's id and case number plus the title just sent, which saves a second
    // request before the detail page opens. The creation time comes from this device's clock.
    ProjectModel project;
    project.id = created->id;
    project.caseNumber = created->caseNumber;
    project.userId = 0;
    project.title = title;
    project.status = QStringLiteral("New");
    project.createdAt = QDateTime::currentDateTime();
    Navigator *navigator = Navigator::of(this);
    // Without a navigator, or if no detail page is made, the push is skipped and the form goes
    // straight on to closing.
    if (Page *detail = navigator ? ProjectPages::projectDetailPage(project) : nullptr)
        co_await navigator->push(detail);
    if (!self)
        co_return;
    // The lock is held until here, so the form beneath the detail page cannot create the same case
    // again.
    _setSubmitting(false);
    close(true);
}

} // namespace kelvora

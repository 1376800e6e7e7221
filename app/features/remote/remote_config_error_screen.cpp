/*
 * Builds the card of a failed start from top to bottom: badge, heading, the message passed in, a
 * box of possible causes, a line of advice and three buttons. The column and the card come from
 * StartupCardPage, and the constructor only fills them. The buttons lead to the details dialog,
 * the owner's retry callback and a phone link to support. The callback and the details are kept as
 * members because they are first needed on a click, while the message goes straight into its label
 * and is not stored.
 */
#include "features/remote/remote_config_error_screen.h"

#include "configs/theme.h"
#include "features/remote/remote_app_config.h"
#include "platform/url_launcher.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/dialog.h"
#include "widgets/general/dialog_action_button.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// One bullet of the list of possible causes.
class ReasonLine : public QWidget {
public:
    ReasonLine(const QString &text, QWidget *parent) : QWidget(parent) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto *bullet = new QLabel(QStringLiteral("•"), this);
        bullet->setTextFormat(Qt::PlainText);
        // Keeps the bullet beside the first line when the reason wraps onto several lines; by
        // default it would sit at half the height of the text.
        bullet->setAlignment(Qt::AlignTop);
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(AppFonts::vazir(13));
        layout->addWidget(bullet);
        // The stretch gives the label all the width the bullet leaves, so wrapped lines stay clear
        // of the bullet's column.
        layout->addWidget(label, 1);
    }
};

// The tinted box holding the causes.
class ReasonBox : public QWidget {
public:
    explicit ReasonBox(QWidget *parent) : QWidget(parent) {
        // The fill colour is read anew in paintEvent, so a repaint is all a theme change needs.
        // The qOverload picks the update() without arguments, since the name alone is ambiguous.
        connect(&CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(CurrentTheme::get().colors.surfaceContainerHighest);
        painter.drawRoundedRect(rect(), 12, 12);
    }
};

} // namespace

// Both the callback and the details may be empty: the retry button then does nothing, and the
// details dialog falls back to its fixed line.
RemoteConfigErrorScreen::RemoteConfigErrorScreen(std::function<void()> onRetry,
                                                 QString errorMessage,
                                                 std::optional<QString> details, QWidget *parent)
    : StartupCardPage(parent), _onRetry(std::move(onRetry)), _details(std::move(details)) {
    setObjectName(QStringLiteral("remote-config-error-screen"));
    QVBoxLayout *column = cardLayout();
    column->addWidget(errorBadge(QStringLiteral("cloud_off"), card()));
    column->addWidget(centredText(QStringLiteral("ارتباط برقرار نشد"), 20, QFont::Bold, card()));
    QWidget *message = centredText(errorMessage, 14, QFont::Normal, card());
    message->setObjectName(QStringLiteral("remote-config-error-message"));
    column->addWidget(message);

    auto *box = new ReasonBox(card());
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    boxLayout->setSpacing(6);
    auto *heading = new QLabel(QStringLiteral("این خطا ممکن است به دلایل زیر رخ داده باشد:"), box);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setFont(AppFonts::vazir(13, QFont::DemiBold));
    boxLayout->addWidget(heading);
    // Each entry becomes its own line widget with the box as parent, so another cause needs only
    // another string in this list.
    for (const QString &reason :
         {QStringLiteral(
              "سرور در حال به‌روزرسانی یا موقتا در دسترس "
              "نیست"),
          QStringLiteral("اتصال اینترنت شما قطع یا ناپایدار است"),
          QStringLiteral("نسخهٔ برنامه نیاز به به‌روزرسانی دارد"),
          QStringLiteral("اختلال موقت در دریافت اطلاعات رخ داده است")})
        boxLayout->addWidget(new ReasonLine(reason, box));
    column->addWidget(box);

    column->addWidget(centredText(
        QStringLiteral(
            "اگر مشکل برطرف نشد، برنامه را به‌روزرسانی کنید "
            "یا "
            "با پشتیبانی تماس بگیرید."),
        12, QFont::Normal, card()));

    // The task returned by _showDetails is dropped here. A QCoro task starts running at once and
    // goes on after its handle is gone, so the dialog still opens and the click handler returns
    // without waiting for it to close.
    QAbstractButton *detailsButton = cardButton(
        QStringLiteral("مشاهده جزئیات خطا"), ButtonKind::outlined, QStringLiteral("info"),
        [this]() { _showDetails(); }, card());
    detailsButton->setObjectName(QStringLiteral("remote-config-error-details"));
    QAbstractButton *retry = cardButton(
        QStringLiteral("تلاش مجدد"), ButtonKind::filled, QString(),
        [this]() {
            // Calling an empty std::function would throw. In StartupGate the callback replaces
            // this very screen while the click is still being handled; that works because the gate
            // hides the old screen and removes it with deleteLater instead of deleting it on the
            // spot.
            if (_onRetry)
                _onRetry();
        },
        card());
    retry->setObjectName(QStringLiteral("remote-config-error-retry"));
    QAbstractButton *support = cardButton(
        QStringLiteral("برقراری تماس با پشتیبانی"), ButtonKind::tertiary, QStringLiteral("call"),
        [this]() { _callSupport(); }, card());
    support->setObjectName(QStringLiteral("remote-config-error-support"));
    // Sets the buttons apart from the text with 4 px on top of the column's own spacing of 12.
    column->addSpacing(4);
    column->addWidget(detailsButton);
    column->addWidget(retry);
    column->addWidget(support);
}

// Absent, empty and whitespace-only details all end up as an empty string and give the fixed line.
// Details of "  timeout " give "timeout".
QString RemoteConfigErrorScreen::detailsText(const std::optional<QString> &details) {
    const QString trimmed = details.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("جزئیات بیشتری از خطا در دسترس نیست.") : trimmed;
}

// Builds the dialog in full before showing it, then suspends until Dialog::show completes. Nothing
// after the await reads a member, so the coroutine does not rely on this screen still existing
// when it resumes.
QCoro::Task<> RemoteConfigErrorScreen::_showDetails() {
    auto *dialog = new Dialog;
    dialog->setObjectName(QStringLiteral("remote-config-error-details-dialog"));
    dialog->setTitle(QStringLiteral("جزئیات خطا"));
    // Technical text reads left to right and can be copied. It sits in a box of its own so
    // that the dialog keeps its 12 px size rather than restyling it as a plain body text.
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *text = new QLabel(detailsText(_details), body);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("remote-config-error-details-text"));
    text->setLayoutDirection(Qt::LeftToRight);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(AppFonts::vazir(12));
    bodyLayout->addWidget(text);
    dialog->setBody(body);
    auto *close = new DialogActionButton(QStringLiteral("بستن"), DialogActionButton::Kind::text);
    close->setObjectName(QStringLiteral("remote-config-error-details-close"));
    dialog->addActionButton(close, true);
    co_await Dialog::show(this, dialog);
}

void RemoteConfigErrorScreen::_callSupport() {
    // Read at the moment of the click rather than in the constructor, so a number that reached the
    // shared configuration in the meantime is used.
    const QString number = RemoteAppConfig::instance().supportMobileNumber.trimmed();
    // A blank number makes the click do nothing instead of launching a link without a number. A
    // value of " 1500 " is launched as "tel:1500".
    if (number.isEmpty())
        return;
    // Like every support action, a failure to open the dialler shows nothing.
    UrlLauncher::instance().launch(QUrl(QStringLiteral("tel:") + number));
}

} // namespace kelvora

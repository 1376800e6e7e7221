/*
 * Lays out the blocking page top to bottom on the card of its base class: badge, heading,
 * explanation, the two versions, an optional message and the update button. Pressing the button
 * runs _openUpdateLink(), which asks the distribution settings for the store address and falls
 * back to a toast when it cannot be opened. Back keys end in this screen's own key handler, so
 * they do not reach the base class or a parent widget.
 */
#include "features/remote/update_required_screen.h"

#include "configs/app_configs.h"
#include "configs/theme.h"
#include "platform/url_launcher.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// A label and its value on one line.
class InfoRow : public QWidget {
public:
    InfoRow(const QString &label, const QString &value, const QString &valueName, QWidget *parent)
        : QWidget(parent) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *name = new QLabel(label, this);
        name->setTextFormat(Qt::PlainText);
        name->setFont(AppFonts::vazir(14));
        auto *text = new QLabel(value, this);
        // A QLabel guesses the format by default, so a value that looks like markup would be
        // rendered as rich text without this.
        text->setTextFormat(Qt::PlainText);
        text->setObjectName(valueName);
        text->setFont(AppFonts::vazir(14, QFont::Bold));
        // Version numbers read left to right even though the surrounding text is Persian.
        text->setLayoutDirection(Qt::LeftToRight);
        layout->addWidget(name);
        layout->addStretch(1);
        layout->addWidget(text);
    }
};

// The configuration's message, on a tinted box.
class MessageBox : public QLabel {
public:
    MessageBox(const QString &text, QWidget *parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText); // the configuration's text, never markup
        setText(text);
        setWordWrap(true);
        setMargin(12);
        setFont(AppFonts::vazir(13));
        // The fill colour is looked up at paint time, so a theme change needs just a repaint. With
        // the box as context object, the connection ends when the box is destroyed.
        connect(&CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    // The tinted box goes down first and the label's text is drawn over it. The inner scope ends
    // the painter before QLabel::paintEvent opens its own, since a widget allows one active
    // painter at a time.
    void paintEvent(QPaintEvent *event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(CurrentTheme::get().colors.secondaryContainer);
            painter.drawRoundedRect(rect(), 12, 12);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

UpdateRequiredScreen::UpdateRequiredScreen(QString installedVersion, QString requiredVersion,
                                           std::optional<QString> message, QWidget *parent)
    : StartupCardPage(parent) {
    setObjectName(QStringLiteral("update-required-screen"));
    QVBoxLayout *column = cardLayout();
    column->addWidget(errorBadge(QStringLiteral("system_update"), card()));
    column->addWidget(centredText(QStringLiteral("به‌روزرسانی لازم است"), 20,
                                  QFont::Bold, card()));
    column->addWidget(centredText(
        QStringLiteral(
            "نسخهٔ نصب‌شده قدیمی است و برای استفاده باید "
            "برنامه "
            "را به آخرین نسخه به‌روزرسانی کنید."),
        14, QFont::Normal, card()));
    column->addWidget(new InfoRow(QStringLiteral("نسخهٔ فعلی شما"), installedVersion,
                                  QStringLiteral("update-required-installed"), card()));
    column->addWidget(new InfoRow(QStringLiteral("حداقل نسخهٔ مورد نیاز"), requiredVersion,
                                  QStringLiteral("update-required-required"), card()));
    // A missing message and one of blanks alone both become empty here, so neither leaves an empty
    // tinted box on the card.
    const QString note = message.value_or(QString()).trimmed();
    if (!note.isEmpty()) {
        auto *box = new MessageBox(note, card());
        box->setObjectName(QStringLiteral("update-required-message"));
        column->addWidget(box);
    }
    QAbstractButton *update = cardButton(
        QStringLiteral("به روز رسانی"), ButtonKind::filled, QString(),
        [this]() { _openUpdateLink(); }, card());
    update->setObjectName(QStringLiteral("update-required-update"));
    column->addSpacing(4);
    column->addWidget(update);
}

void UpdateRequiredScreen::keyPressEvent(QKeyEvent *event) {
    // Alt+Left counts as a back key, but Left without Alt goes on to the base class. Accepting the
    // event stops Qt from offering it to the parent widget.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
        (event->key() == Qt::Key_Left && event->modifiers() & Qt::AltModifier)) {
        event->accept();
        return;
    }
    StartupCardPage::keyPressEvent(event);
}

void UpdateRequiredScreen::_openUpdateLink() {
    const std::optional<QUrl> uri = AppConfigs::distribution.storeUpdateUri();
    // Without an address the launcher is not called, and that case ends in the same toast as a
    // failed launch.
    const bool opened = uri && UrlLauncher::instance().launch(*uri);
    if (!opened && isVisible())
        ToastHost::of(this)->showToast(openFailedMessage());
}

} // namespace kelvora

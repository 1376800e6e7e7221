/*
 * Builds the dialogs for naming, deleting and opening case files and for a full storage quota, and
 * waits for each as a coroutine. An action button is added together with the result it closes the
 * dialog with; after the wait that QVariant is turned into a bool or an optional text. An invalid
 * result stands for a dismissal and counts as "no" or none. Two buttons need other behaviour, so
 * their click connection to the dialog is replaced after they have been added. The filled action
 * button draws itself and borrows its metrics from DialogActionButton to match its neighbours.
 */
#include "screens/projects/widgets/case_file_dialogs.h"

#include "configs/theme.h"
#include "features/remote/remote_app_config.h"
#include "platform/url_launcher.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/dialog.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/material_icons.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace kelvora {

namespace {

DialogActionButton *textAction(const QString &label, const QString &name) {
    auto *button = new DialogActionButton(label, DialogActionButton::Kind::text);
    button->setObjectName(name);
    return button;
}

// A confirmation whose yes is destructive.
QCoro::Task<bool> confirm(QWidget *context, QString name, QString title, QString content,
                          QString yes) {
    // Both buttons take their object names from the dialog's: "file-delete-dialog" gives
    // "file-delete-dialog-cancel" and "file-delete-dialog-confirm". Renaming the dialog renames
    // them too.
    auto *dialog = new Dialog;
    dialog->setObjectName(name);
    dialog->setCornerRadius(16);
    dialog->setTitle(title);
    dialog->setBodyText(content);
    dialog->addActionButton(textAction(QStringLiteral("انصراف"), name + QStringLiteral("-cancel")),
                            false);
    auto *destroy = new FilledDialogAction(yes, QString(), true);
    destroy->setObjectName(name + QStringLiteral("-confirm"));
    dialog->addActionButton(destroy, true);
    const QVariant result = co_await Dialog::show(context, dialog);
    // Cancel closes with false and a dismissal may leave no value at all; both end as false, so
    // nothing is deleted without an explicit press.
    co_return result.isValid() && result.toBool();
}

} // namespace

FilledDialogAction::FilledDialogAction(const QString &label, const QString &icon, bool destructive,
                                       QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _destructive(destructive) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFont(AppFonts::vazir(DialogActionButton::fontPixelSize, QFont::Medium));
}

// An icon adds its size and the gap, 18 + 6 = 24 pixels, to the label and its padding. paintEvent
// counts the same two parts, so a change to one belongs in the other.
QSize FilledDialogAction::sizeHint() const {
    int width =
        QFontMetrics(font()).horizontalAdvance(text()) + 2 * DialogActionButton::horizontalPadding;
    if (!_icon.isEmpty())
        width += iconSize + iconGap;
    return QSize(width, DialogActionButton::buttonHeight);
}

void FilledDialogAction::paintEvent(QPaintEvent *) {
    const auto &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = _destructive ? colors.error : colors.primary;
    if (isDown())
        fill = fill.darker(115);
    painter.setBrush(fill);
    // Half the height as radius makes the ends full semicircles.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const QColor foreground = _destructive ? colors.onError : colors.onPrimary;
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int total = textWidth + (_icon.isEmpty() ? 0 : iconSize + iconGap);
    // Laid out left to right, then mirrored: the icon comes first in the reading direction.
    const QRect content((width() - total) / 2, 0, total, height());
    // QRect::right() is left + width - 1, hence the + 1. With a button 200 wide, a text of 76 and
    // an icon, the total is 100 and content starts at 50: the icon covers 50 to 68 and the text
    // starts at 150 - 76 = 74. Mirrored for right to left, the text starts at 50 and the icon at
    // 132.
    QRect textRect(content.right() + 1 - textWidth, 0, textWidth, height());
    if (!_icon.isEmpty()) {
        const QRect iconRect(content.left(), (height() - iconSize) / 2, iconSize, iconSize);
        MaterialIcons::paint(painter, QStyle::visualRect(layoutDirection(), rect(), iconRect),
                             _icon, IconVariant::filled, foreground);
    }
    painter.setPen(foreground);
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), textRect), Qt::AlignCenter,
                     text());
}

QCoro::Task<std::optional<QString>> CaseFileDialogs::askFileTitle(QWidget *context) {
    auto *dialog = new Dialog;
    dialog->setObjectName(QStringLiteral("file-title-dialog"));
    dialog->setTitle(QStringLiteral("عنوان فایل"));
    auto *field =
        new CustomTextField(QStringLiteral("برای مثال: تصویر قرارداد، یا اظهارنامهٔ مطالبه"));
    field->setObjectName(QStringLiteral("file-title-field"));
    dialog->setBody(field);
    dialog->addActionButton(
        textAction(QStringLiteral("انصراف"), QStringLiteral("file-title-cancel")), QVariant());
    auto *next = new DialogActionButton(QStringLiteral("ادامه"), DialogActionButton::Kind::filled);
    next->setObjectName(QStringLiteral("file-title-continue"));
    // The result is the text at the moment of the press, not a value fixed in advance.
    dialog->addActionButton(next, QVariant());
    // Removes every connection from clicked to the dialog, so the empty result given above is not
    // what the press delivers. It has to come after addActionButton and before the connect below:
    // that lambda also has the dialog as its receiver and would be removed with the rest.
    QObject::disconnect(next, &QAbstractButton::clicked, dialog, nullptr);
    QPointer<Dialog> guard(dialog);
    QObject::connect(next, &QAbstractButton::clicked, dialog,
                     [guard, field] { guard->close(QVariant(field->text())); });
    // Return in the field goes through the button's click, so both ways of continuing share one
    // path to the result.
    QObject::connect(field, &CustomTextField::returnPressed, next, &QAbstractButton::click);
    // The focus request waits for the event loop, by which time Dialog::show below has been
    // called. With the field as context, the request is dropped if the field is destroyed first.
    QTimer::singleShot(0, field, [field] { field->editor()->setFocus(Qt::OtherFocusReason); });
    const QVariant result = co_await Dialog::show(context, dialog);
    // An empty input is still a valid QVariant holding an empty string, so the caller receives ""
    // for it and none only for cancel or a dismissal. A caller that needs a title has to check for
    // the empty text itself.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

QCoro::Task<bool> CaseFileDialogs::confirmDelete(QWidget *context, QString fileTitle) {
    co_return co_await confirm(
        context, QStringLiteral("file-delete-dialog"), QStringLiteral("حذف فایل"),
        QStringLiteral("آیا از حذف «") + fileTitle + QStringLiteral("» مطمئن هستید؟"),
        QStringLiteral("حذف"));
}

QCoro::Task<bool> CaseFileDialogs::confirmGroupDelete(QWidget *context, int count) {
    co_return co_await confirm(
        context, QStringLiteral("files-delete-dialog"),
        QStringLiteral("حذف گروهی فایل‌ها"),
        QStringLiteral("آیا از حذف ") + PersianDigits::number(count) +
            QStringLiteral(" فایل انتخاب‌شده مطمئن هستید؟"),
        QStringLiteral("حذف فایل‌ها"));
}

// Does not go through confirm(), since the positive choice here is harmless and gets an icon and
// the primary colours. Nothing in this method opens the folder: true only tells the caller that
// the user asked for it.
QCoro::Task<bool> CaseFileDialogs::warnExecutable(QWidget *context, QString fileTitle) {
    const QString name = QStringLiteral("file-executable-dialog");
    auto *dialog = new Dialog;
    dialog->setObjectName(name);
    dialog->setCornerRadius(16);
    dialog->setTitle(QStringLiteral("این فایل باز نمی‌شود"));
    // A program would run if opened with the system's default application.
    const QString warning =
        QStringLiteral("یک برنامهٔ اجرایی است و باز کردن آن") +
        QStringLiteral(" می‌تواند به رایانهٔ شما آسیب بزند.") +
        QStringLiteral(
            " کلورا آن را اجرا نمی‌کند؛ اگر از فرستندهٔ") +
        QStringLiteral(" آن مطمئن هستید، آن را در پوشه ببینید.");
    dialog->setBodyText(QStringLiteral("«") + fileTitle + QStringLiteral("» ") + warning);
    dialog->addActionButton(textAction(QStringLiteral("انصراف"), name + QStringLiteral("-cancel")),
                            false);
    auto *show = new FilledDialogAction(QStringLiteral("نمایش در پوشه"),
                                        QStringLiteral("folder_open"), false);
    show->setObjectName(name + QStringLiteral("-confirm"));
    dialog->addActionButton(show, true);
    const QVariant result = co_await Dialog::show(context, dialog);
    co_return result.isValid() && result.toBool();
}

QCoro::Task<> CaseFileDialogs::showStorageFull(QWidget *context) {
    auto *dialog = new Dialog;
    dialog->setObjectName(QStringLiteral("storage-full-dialog"));
    dialog->setTitle(QStringLiteral("فضای اختصاصی تکمیل شده"));
    dialog->setBodyText(QStringLiteral("فضای اختصاصی این حساب تکمیل شده است. برای بررسی افزایش "
                                       "سقف با پشتیبانی تماس بگیرید."));
    dialog->addActionButton(
        textAction(QStringLiteral("بستن"), QStringLiteral("storage-full-close")), QVariant());
    auto *support =
        new FilledDialogAction(QStringLiteral("تماس با پشتیبانی"), QStringLiteral("phone"), false);
    support->setObjectName(QStringLiteral("storage-full-support"));
    dialog->addActionButton(support, QVariant());
    // Calling support keeps the dialog open.
    QObject::disconnect(support, &QAbstractButton::clicked, dialog, nullptr);
    QObject::connect(support, &QAbstractButton::clicked, dialog, [] {
        // The number is read at the press, not when the dialog is built, so a configuration that
        // changes in between is honoured. A blank number makes the press do nothing.
        const QString number = RemoteAppConfig::instance().supportMobileNumber.trimmed();
        if (!number.isEmpty())
            UrlLauncher::instance().launch(QUrl(QStringLiteral("tel:") + number));
    });
    // The result is discarded; the coroutine ends once the dialog is closed, however many times
    // support was called before that.
    co_await Dialog::show(context, dialog);
}

} // namespace kelvora

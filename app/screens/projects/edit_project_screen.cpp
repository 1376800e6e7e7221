#include "screens/projects/edit_project_screen.h"

#include "configs/theme.h"
#include "services/project_refresh_notifier.h"
#include "utils/api_errors.h"
#include "utils/case_status_utils.h"
#include "utils/diagnostics.h"
#include "utils/jalali_date_utils.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/card_surface.h"
#include "widgets/general/case_form.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/jalali_date_picker.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/toast_host.h"
#include "widgets/general/web_action_width.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Opens the date picker when the read-only date field is clicked.
class ClickFilter : public QObject {
public:
    ClickFilter(std::function<void()> onClick, QObject *parent)
        : QObject(parent), _onClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            _onClick();
            return true;
        }
        if (event->type() == QEvent::KeyPress) { // the keyboard opens it as well
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                _onClick();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> _onClick;
};

std::optional<QString> blankToNone(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The text as typed, or none when the field is empty.
std::optional<QString> emptyToNone(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString EditProjectScreen::_normalizeStatus(const QString &status) {
    const QString trimmed = status.trimmed();
    if (trimmed.isEmpty())
        return statusValues[0];
    const QString lower = trimmed.toLower();
    if (lower == QStringLiteral("open"))
        return statusValues[0];
    for (const QString &value : statusValues)
        if (value.toLower() == lower)
            return value;
    return statusValues[0];
}

EditProjectScreen::EditProjectScreen(ProjectModel project, UpdateCallback onUpdated,
                                     QWidget *parent)
    : Page(nullptr, parent), _project(std::move(project)), _onUpdated(std::move(onUpdated)),
      _chosenDate(_project.nextSessionDate), _selectedStatus(_normalizeStatus(_project.status)) {
    setObjectName(QStringLiteral("edit-project-screen"));
    setLayoutDirection(Qt::RightToLeft);
    const ColorScheme &colors = CurrentTheme::get().colors;

    auto *inner = new QWidget;
    auto *outer = new QVBoxLayout(inner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header = new CustomAppBar(QStringLiteral("ویرایش اطلاعات پرونده"), inner);
    header->setShowAccount(true);
    header->setShowNotifications(true);
    outer->addWidget(header);

    auto *body = new CaseForm(QStringLiteral("edit-project-"));
    body->setOnSubmit([this] { _saveChanges(); });
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(16);
    auto *card = new CardSurface(body);
    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(14);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto *icon = new QLabel(card);
    icon->setTextFormat(Qt::PlainText);
    icon->setPixmap(
        MaterialIcons::pixmap(MaterialIcons::info, IconVariant::outlined, colors.primary, 22));
    heading->addWidget(icon);
    auto *headingText = new QLabel(QStringLiteral("اطلاعات تکمیلی پرونده"), card);
    headingText->setTextFormat(Qt::PlainText);
    headingText->setFont(AppFonts::vazir(16, QFont::Bold));
    heading->addWidget(headingText, 1);
    form->addLayout(heading);

    auto makeField = [&](const QString &name, const QString &label, const QString &hint,
                         const std::optional<QString> &value) {
        return body->addField(form, name, label, hint, value.value_or(QString()));
    };
    _titleController = body->addTitleField(form, QStringLiteral("عنوان پرونده"),
                                           QStringLiteral("عنوان اصلی پرونده"), _project.title);
    _clientNameController =
        makeField(QStringLiteral("client"), QStringLiteral("نام موکل"),
                  QStringLiteral("نام موکل یا صاحب پرونده"), _project.clientName);
    _courtNameController =
        makeField(QStringLiteral("court"), QStringLiteral("نام دادگاه"),
                  QStringLiteral("مثال: دادگاه حقوقی تهران"), _project.courtName);
    _branchController = makeField(QStringLiteral("branch"), QStringLiteral("شعبه"),
                                  QStringLiteral("مثال: شعبه ۱۵"), _project.branch);
    _judgeNameController =
        makeField(QStringLiteral("judge"), QStringLiteral("نام قاضی"),
                  QStringLiteral("نام قاضی رسیدگی‌کننده"), _project.judgeName);
    _caseNumberController = makeField(QStringLiteral("case-number"), QStringLiteral("شماره پرونده"),
                                      QStringLiteral("شماره کلاسه پرونده"), _project.caseNumber);
    _nextSessionDateController =
        makeField(QStringLiteral("next-session"), QStringLiteral("تاریخ جلسه بعدی"),
                  QStringLiteral("انتخاب تاریخ جلسه"), JalaliDateUtils::formatDate(_chosenDate));
    _nextSessionDateController->setReadOnly(true);
    _nextSessionDateController->editor()->setCursor(Qt::PointingHandCursor);
    _nextSessionDateController->editor()->installEventFilter(
        new ClickFilter([this] { _selectDate(); }, this));

    auto *statusLabel = new QLabel(QStringLiteral("وضعیت پرونده"), card);
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setFont(AppFonts::vazir(13, QFont::DemiBold));
    form->addWidget(statusLabel);
    _status = new QComboBox(card);
    _status->setObjectName(QStringLiteral("edit-project-status"));
    for (const QString &value : statusValues)
        _status->addItem(MaterialIcons::icon(QStringLiteral("flag"), IconVariant::outlined,
                                             colors.onSurfaceVariant, 18),
                         CaseStatusUtils::displayName(value), value);
    _status->setCurrentIndex(std::max(0, int(statusValues.indexOf(_selectedStatus))));
    connect(_status, &QComboBox::currentIndexChanged, this,
            [this](int index) { _selectedStatus = statusValues.value(index, statusValues[0]); });
    form->addWidget(_status);
    column->addWidget(card);

    auto *buttons = new QWidget(body);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(12);
    auto *save =
        new PrimaryButton(QStringLiteral("ذخیره تغییرات"), QStringLiteral("save"), buttons);
    save->setObjectName(QStringLiteral("edit-project-save"));
    ShortcutBindings::bindButton(save);
    save->setOnPressed([this] { _saveChanges(); });
    auto *cancel = new SecondaryButton(QStringLiteral("انصراف"), MaterialIcons::close, buttons);
    cancel->setObjectName(QStringLiteral("edit-project-cancel"));
    cancel->setOnPressed([this] { close(); });
    buttonRow->addWidget(save, 1);
    buttonRow->addWidget(cancel, 1);
    ToastHost::addBottomActionArea(buttons);
    column->addWidget(new WebActionWidth(buttons, 440, Qt::AlignLeading, body));
    column->addStretch(1);

    outer->addWidget(body->scrolled(800, inner), 1);
    setContent(inner);
}

CustomTextField *EditProjectScreen::field(const QString &name) const {
    return findChild<CustomTextField *>(QStringLiteral("edit-project-") + name);
}

QCoro::Task<> EditProjectScreen::_selectDate() {
    const ScreenGuard self(this);
    const QDateTime first(QDate(1900, 1, 1), QTime(0, 0));
    const QDateTime initial = _chosenDate.value_or(QDateTime::currentDateTime());
    const QDateTime last(QDate(2100, 12, 31), QTime(0, 0));
    const std::optional<QDateTime> picked =
        co_await showJalaliDatePicker(this, first, initial, last);
    if (!self || !picked)
        co_return;
    _chosenDate = *picked;
    _nextSessionDateController->setText(JalaliDateUtils::formatDate(_chosenDate));
}

QCoro::Task<> EditProjectScreen::_saveChanges() {
    if (!_titleController->validate())
        co_return;
    const ScreenGuard self(this);
    const QString title = _titleController->text().trimmed();
    const std::optional<QString> caseNumber = blankToNone(_caseNumberController->text());
    const QString client = _clientNameController->text();
    const QString court = _courtNameController->text();
    const QString branch = _branchController->text();
    const QString judge = _judgeNameController->text();
    const QString status = _selectedStatus;
    const std::optional<QDateTime> session = _chosenDate;
    // Awaits stay outside the handlers: the compiler mishandles coroutine locals there.
    std::optional<QString> failure;
    try {
        co_await _caseService.updateProject(_project.id, title, caseNumber, status,
                                            blankToNone(client), blankToNone(court),
                                            blankToNone(branch), blankToNone(judge), session);
    } catch (const std::exception &error) {
        qCDebug(lcApp) << "Project update failed:" << errorText(error);
        failure = CustomSnackBar::failureText(
            error, QStringLiteral("ویرایش پرونده انجام نشد. لطفاً دوباره تلاش کنید."),
            CustomSnackBar::StateMessages::refusalsOnly);
    }
    if (!self)
        co_return;
    if (failure) {
        CustomSnackBar::showError(this, *failure);
        co_return;
    }
    ProjectChanges changes;
    changes.title = title;
    changes.status = status;
    changes.updatedAt = QDateTime::currentDateTime();
    changes.caseNumber = caseNumber;
    changes.clientName = emptyToNone(client);
    changes.courtName = emptyToNone(court);
    changes.branch = emptyToNone(branch);
    changes.judgeName = emptyToNone(judge);
    changes.nextSessionDate = session;
    const ProjectModel updated = _project.copyWith(changes);
    if (_onUpdated)
        _onUpdated(updated);
    ProjectRefreshNotifier::instance().notifyChanged();
    if (!self)
        co_return;
    CustomSnackBar::showSuccess(this, QStringLiteral("تغییرات پرونده ثبت شد"));
    close(true);
}

} // namespace kelvora

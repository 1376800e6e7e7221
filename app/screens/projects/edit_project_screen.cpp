#include "screens/projects/edit_project_screen.h"

#include "configs/theme.h"
#include "services/project_refresh_notifier.h"
#include "utils/api_errors.h"
#include "utils/case_status_utils.h"
#include "utils/diagnostics.h"
#include "utils/jalali_date_utils.h"
#include "utils/session_schedule.h"
#include "utils/session_time_text.h"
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
#include "widgets/general/themed.h"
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
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Opens the date picker when the read-only date field is clicked; Delete and Backspace clear
// the date.
class ClickFilter : public QObject {
public:
    ClickFilter(std::function<void()> onClick, std::function<void()> onClear, QObject *parent)
        : QObject(parent), _onClick(std::move(onClick)), _onClear(std::move(onClear)) {}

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
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                _onClear();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> _onClick;
    std::function<void()> _onClear;
};

QString dayText(const std::optional<QDate> &day) {
    if (!day)
        return QString();
    return JalaliDateUtils::formatDate(QDateTime(*day, QTime(12, 0)));
}

bool sameMinute(const QTime &a, const QTime &b) {
    return a.hour() == b.hour() && a.minute() == b.minute();
}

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
      _storedSession(_project.nextSessionDate), _selectedStatus(_normalizeStatus(_project.status)) {
    setObjectName(QStringLiteral("edit-project-screen"));
    setLayoutDirection(Qt::RightToLeft);
    // The stored session as the court's clock reads it: a value without a zone is already
    // the court's wall-clock time, one with a zone is that moment.
    if (const std::optional<QDateTime> instant = SessionSchedule::sessionInstant(_storedSession)) {
        _storedOnCourtClock = SessionSchedule::onCourtClock(*instant);
        _sessionDay = _storedOnCourtClock->date();
    }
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
    // The day and, beside it, the hour; the time field follows the date in the Tab order.
    auto *sessionRow = new QHBoxLayout;
    sessionRow->setSpacing(12);
    auto *dayColumn = new QVBoxLayout;
    auto *timeColumn = new QVBoxLayout;
    sessionRow->addLayout(dayColumn, 3);
    sessionRow->addLayout(timeColumn, 2);
    _nextSessionDateController =
        body->addField(dayColumn, QStringLiteral("next-session"), QStringLiteral("تاریخ جلسه بعدی"),
                       QStringLiteral("انتخاب تاریخ جلسه"));
    _nextSessionDateController->setReadOnly(true);
    _nextSessionDateController->editor()->setCursor(Qt::PointingHandCursor);
    _nextSessionDateController->editor()->installEventFilter(
        new ClickFilter([this] { _selectDate(); }, [this] { _clearSession(); }, this));
    _sessionTimeController =
        body->addTimeField(timeColumn, QStringLiteral("session-time"), QStringLiteral("ساعت جلسه"),
                           QStringLiteral("مثال: ۰۹:۳۰"));
    // Checked only with a day: without one the field is off and empty.
    _sessionTimeController->setValidator([this](const QString &text) {
        return _sessionDay ? CaseForm::timeError(text) : QString();
    });
    _clearSessionButton = new QToolButton(card);
    _clearSessionButton->setObjectName(QStringLiteral("edit-project-session-clear"));
    _clearSessionButton->setAccessibleName(QStringLiteral("حذف تاریخ جلسه"));
    _clearSessionButton->setToolTip(QStringLiteral("حذف تاریخ جلسه"));
    _clearSessionButton->setAutoRaise(true);
    _clearSessionButton->setCursor(Qt::PointingHandCursor);
    _clearSessionButton->setFixedSize(40, 40);
    Themed::setIcon(_clearSessionButton, MaterialIcons::close, IconVariant::filled,
                    &ColorScheme::onSurfaceVariant, 22);
    connect(_clearSessionButton, &QToolButton::clicked, this, [this] { _clearSession(); });
    sessionRow->addWidget(_clearSessionButton, 0, Qt::AlignVCenter);
    form->addLayout(sessionRow);
    if (_storedOnCourtClock)
        CaseForm::setTime(_sessionTimeController, _storedOnCourtClock->time());
    _showSession();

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

std::optional<QDateTime> EditProjectScreen::chosenDate() const {
    if (!_sessionDay)
        return std::nullopt;
    const std::optional<QTime> time = CaseForm::timeOf(_sessionTimeController);
    if (!time)
        return std::nullopt;
    if (_storedOnCourtClock && _storedOnCourtClock->date() == *_sessionDay &&
        sameMinute(_storedOnCourtClock->time(), *time))
        return _storedSession; // sent back as it came
    // Without a zone, as the form has always sent the day: the court's wall-clock time. A
    // time this computer's own clock skips (a daylight-saving gap) is the same moment given
    // with the court's zone.
    const QDateTime wallClock(*_sessionDay, *time);
    if (wallClock.isValid() && wallClock.date() == *_sessionDay && wallClock.time() == *time)
        return wallClock;
    return QDateTime(*_sessionDay, *time, SessionSchedule::courtZone());
}

void EditProjectScreen::_showSession() {
    _nextSessionDateController->setText(dayText(_sessionDay));
    _sessionTimeController->setEnabled(_sessionDay.has_value());
    _clearSessionButton->setVisible(_sessionDay.has_value());
}

void EditProjectScreen::_clearSession() {
    if (!_sessionDay)
        return;
    _sessionDay.reset();
    CaseForm::setTime(_sessionTimeController, std::nullopt);
    _sessionTimeController->validate(); // no message left over from a time being typed
    _showSession();
    _nextSessionDateController->editor()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> EditProjectScreen::_selectDate() {
    const ScreenGuard self(this);
    const QDateTime first(QDate(1900, 1, 1), QTime(0, 0));
    const QDateTime initial =
        _sessionDay ? QDateTime(*_sessionDay, QTime(12, 0)) : QDateTime::currentDateTime();
    const QDateTime last(QDate(2100, 12, 31), QTime(0, 0));
    const std::optional<QDateTime> picked =
        co_await showJalaliDatePicker(this, first, initial, last);
    if (!self || !picked)
        co_return;
    _sessionDay = picked->date();
    // A newly dated session starts at the stored session's time, or at nine.
    if (_sessionTimeController->text().isEmpty())
        CaseForm::setTime(_sessionTimeController, _storedOnCourtClock
                                                      ? _storedOnCourtClock->time()
                                                      : SessionTimeText::defaultTime());
    _showSession();
}

QCoro::Task<> EditProjectScreen::_saveChanges() {
    const bool titleValid = _titleController->validate();
    const bool timeValid = _sessionTimeController->validate();
    if (!titleValid || !timeValid)
        co_return;
    const ScreenGuard self(this);
    const QString title = _titleController->text().trimmed();
    const std::optional<QString> caseNumber = blankToNone(_caseNumberController->text());
    const QString client = _clientNameController->text();
    const QString court = _courtNameController->text();
    const QString branch = _branchController->text();
    const QString judge = _judgeNameController->text();
    const QString status = _selectedStatus;
    const std::optional<QDateTime> session = chosenDate();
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

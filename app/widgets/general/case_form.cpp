#include "widgets/general/case_form.h"

#include "utils/persian_digits.h"
#include "utils/session_time_text.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/responsive_page_width.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The keys of a time field: the up and down arrows step the hour or the minute of a readable
// time; leaving the field writes it in its one form.
class TimeFieldKeys : public QObject {
public:
    TimeFieldKeys(CustomTextField *field, QLineEdit *line)
        : QObject(field), _field(field), _line(line) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Up && key != Qt::Key_Down)
                return false;
            const std::optional<QTime> time = SessionTimeText::parse(_line->text());
            if (!time)
                return true;
            const bool minutes = SessionTimeText::inMinutes(_line->text(), _line->cursorPosition());
            // The cursor stays in the part it stepped once the time is written in its one form.
            const int position = minutes ? 5 : 0;
            CaseForm::setTime(_field, SessionTimeText::step(*time, minutes, key == Qt::Key_Up));
            _line->setCursorPosition(position);
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            if (const std::optional<QTime> time = SessionTimeText::parse(_line->text()))
                CaseForm::setTime(_field, *time);
        }
        return false;
    }

private:
    CustomTextField *_field;
    QLineEdit *_line;
};

} // namespace

CaseForm::CaseForm(QString keyPrefix, QWidget *parent)
    : QWidget(parent), _keyPrefix(std::move(keyPrefix)) {}

QString CaseForm::titleError(const QString &title) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("عنوان پرونده الزامی است");
    if (trimmed.size() < 3)
        return QStringLiteral("عنوان پرونده حداقل ۳ کاراکتر باشد");
    return {};
}

void CaseForm::setOnSubmit(std::function<void()> submit) {
    _submit = std::move(submit);
}

CustomTextField *CaseForm::addField(QVBoxLayout *into, const QString &name, const QString &label,
                                    const QString &hint, const QString &value, int minLines,
                                    int maxLines) {
    auto *field = new CustomTextField(label, this);
    field->setObjectName(_keyPrefix + name);
    field->setLineCount(minLines, maxLines);
    field->setPlaceholderText(hint);
    if (maxLines == 1)
        connect(field, &CustomTextField::returnPressed, this, [this] {
            if (_submit)
                _submit();
        });
    if (!value.isEmpty())
        field->setText(value);
    into->addWidget(field);
    return field;
}

CustomTextField *CaseForm::addTitleField(QVBoxLayout *into, const QString &label,
                                         const QString &hint, const QString &value) {
    CustomTextField *title = addField(into, QStringLiteral("title"), label, hint, value);
    title->setValidator(&CaseForm::titleError);
    return title;
}

CustomTextField *CaseForm::addTimeField(QVBoxLayout *into, const QString &name,
                                        const QString &label, const QString &hint) {
    CustomTextField *field = addField(into, name, label, hint);
    field->setMaxLength(8);
    field->setValidator(&CaseForm::timeError);
    auto *line = qobject_cast<QLineEdit *>(field->editor());
    line->setInputMethodHints(Qt::ImhTime);
    // What the user types shows in Persian digits at once, the cursor where it was.
    connect(line, &QLineEdit::textEdited, field, [line](const QString &text) {
        const QString persian = PersianDigits::of(text);
        if (persian == text)
            return;
        const int position = line->cursorPosition();
        line->setText(persian);
        line->setCursorPosition(position);
    });
    line->installEventFilter(new TimeFieldKeys(field, line));
    return field;
}

QString CaseForm::timeError(const QString &text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("ساعت جلسه را وارد کنید");
    if (!SessionTimeText::parse(text))
        return QStringLiteral("ساعت را به شکل ۰۹:۳۰ بنویسید");
    return {};
}

std::optional<QTime> CaseForm::timeOf(const CustomTextField *field) {
    return SessionTimeText::parse(field->text());
}

void CaseForm::setTime(CustomTextField *field, const std::optional<QTime> &time) {
    field->setText(time ? SessionTimeText::format(*time) : QString());
}

CustomTextField *CaseForm::field(const QString &name) const {
    return findChild<CustomTextField *>(_keyPrefix + name);
}

QScrollArea *CaseForm::scrolled(int maxWidth, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(new ResponsivePageWidth(this, maxWidth));
    scroll->widget()->setAutoFillBackground(false); // the scroll area turns it on
    return scroll;
}

} // namespace kelvora

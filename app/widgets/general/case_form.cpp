#include "widgets/general/case_form.h"

#include "widgets/general/custom_text_field.h"
#include "widgets/general/responsive_page_width.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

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

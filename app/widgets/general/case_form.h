#pragma once

#include "kelvora_export.h"

#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace kelvora {

class CustomTextField;

// The body of the screens that create and edit a case: its text fields, keyed by one prefix
// ("create-case-title"), each with its hint and first value; Return in a one-line field submits
// the form. The screen lays the fields out (in cards, under rich labels) and gives the actions.
class KELVORA_APP_EXPORT CaseForm : public QWidget {
public:
    explicit CaseForm(QString keyPrefix, QWidget *parent = nullptr);

    // The message for a case title, or empty when it is valid (trimmed, at least 3 characters).
    static QString titleError(const QString &title);

    // What Return in a one-line field does.
    void setOnSubmit(std::function<void()> submit);

    // A text field keyed by the prefix and `name`, added to `into`; more than one line when
    // `maxLines` says so (Return then breaks the line).
    CustomTextField *addField(QVBoxLayout *into, const QString &name, const QString &label,
                              const QString &hint, const QString &value = {}, int minLines = 1,
                              int maxLines = 1);
    // The case's title: one line, checked by titleError().
    CustomTextField *addTitleField(QVBoxLayout *into, const QString &label, const QString &hint,
                                   const QString &value = {});
    // A field for an hour and minute ("۰۹:۳۰"): digits typed in any script show in Persian, the
    // up and down arrows step the hour or the minute (wherever the cursor stands), and leaving
    // the field writes a readable time in its one form; timeError() is its validator.
    // timeOf() reads it.
    CustomTextField *addTimeField(QVBoxLayout *into, const QString &name, const QString &label,
                                  const QString &hint);
    // The message for a typed time, or empty when SessionTimeText::parse() reads it.
    static QString timeError(const QString &text);
    // The time of a field made by addTimeField(), or none while its text reads as no time.
    static std::optional<QTime> timeOf(const CustomTextField *field);
    // Writes `time` into a field made by addTimeField(); none empties it.
    static void setTime(CustomTextField *field, const std::optional<QTime> &time);

    // The field keyed by the prefix and `name`, or null.
    CustomTextField *field(const QString &name) const;

    // The form in a frameless scroll area, at most `maxWidth` wide and centred.
    QScrollArea *scrolled(int maxWidth, QWidget *parent);

private:
    QString _keyPrefix;
    std::function<void()> _submit;
};

} // namespace kelvora

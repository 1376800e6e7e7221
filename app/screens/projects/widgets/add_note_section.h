#pragma once

#include "kelvora_export.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace kelvora {

class CustomTextField;
class PrimaryButton;
class SecondaryButton;

// The editor of the add-note sheet for one entry type: a header with the type's title, the
// type chip, the text field bound to the pending note text, and save and cancel buttons. A
// change of type builds a fresh editor over the same pending text.
class KELVORA_APP_EXPORT AddNoteSection : public QWidget {
    Q_OBJECT
public:
    AddNoteSection(int selectedType, QString *pendingText, std::function<void()> onSave,
                   std::function<void()> onCancel, QWidget *parent = nullptr);

    int selectedType() const { return _type; }
    CustomTextField *field() const { return _field; }
    PrimaryButton *saveButton() const { return _save; }
    SecondaryButton *cancelButton() const { return _cancel; }
    QString title() const { return titleFor(_type); }

    static QString titleFor(int type);
    static QString fieldLabelFor(int type);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _type;
    CustomTextField *_field;
    PrimaryButton *_save;
    SecondaryButton *_cancel;
};

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include "services/api/case_api_service.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QString>

class QLabel;

namespace kelvora {

class CustomTextField;
class PrimaryButton;

// The form that creates a case from a title and an optional description. Once the server has
// created it, the new case's detail screen opens on top; when the user leaves that, the form
// closes with true.
class KELVORA_APP_EXPORT CreateCaseScreen : public Page {
    Q_OBJECT
public:
    explicit CreateCaseScreen(QWidget *parent = nullptr);

    // The message for a case title, or empty when it is valid (trimmed, at least 3 characters).
    static QString titleError(const QString &title);

    CustomTextField *titleField() const { return _title; }
    CustomTextField *descriptionField() const { return _description; }
    PrimaryButton *createButton() const { return _create; }
    bool isSubmitting() const { return _submitting; }
    QWidget *overlay() const { return _overlay; }

    static constexpr int titleMaxLength = 200;
    static constexpr int descriptionMaxLength = 1000;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _submit();
    void _setSubmitting(bool submitting);

    CaseApiService _caseService;
    CustomTextField *_title;
    CustomTextField *_description;
    QLabel *_counter;
    PrimaryButton *_create;
    QWidget *_overlay;
    bool _submitting = false;
};

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include "models/legal_brief_result.h"
#include "models/question_model.h"
#include "services/api/legal_api_service.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace kelvora {

class CustomAppBar;
class PrimaryButton;
class SecondaryButton;

namespace create_question_detail {
class Banner;
class InputBox;
class WaitingOverlay;
} // namespace create_question_detail

// The form in which the user asks the AI about one case, or asks it to write a brief for the
// case. The text is checked only when sent; while the request runs, a waiting overlay covers
// the page and leaves only the header's back control reachable. On success the case lists
// are told to refresh and the page closes with the QuestionModel built from the answer; a
// brief request the server cannot write yet shows what is missing and keeps the form as it
// was, so the user can add to the same text.
class KELVORA_APP_EXPORT CreateQuestionScreen : public Page {
    Q_OBJECT
public:
    // What the opener gives. The title is not shown; it only counts when inputs change.
    struct Inputs {
        QString caseId; // the case's integer id in decimal digits
        QString caseTitle;
        bool startWithBrief = false;
        QString initialText;
        bool operator==(const Inputs &) const = default;
    };

    explicit CreateQuestionScreen(Inputs inputs, QWidget *parent = nullptr);

    // The opener giving the screen new inputs: when any of them differs, the form starts over
    // (not submitting, mode from startWithBrief, the text set to initialText).
    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return _inputs; }

    bool isBriefMode() const { return _isBriefMode; }
    bool isSubmitting() const { return _isSubmitting; }
    QString loadingMessage() const { return _loadingMessage; }
    QString text() const;

    // The message shown under the input for `text` as sent, or an empty text when it may go.
    static QString validationError(const QString &text, bool briefMode);

    // The record a closed screen's result carries; none for a page closed without one.
    static std::optional<QuestionModel> questionFromResult(const QVariant &result);

    static constexpr int minimumLength = 20;
    static constexpr int pageMaxWidth = 800;
    static constexpr int actionsMaxWidth = 430;
    static constexpr int inputHeight = 190;
    static constexpr int actionHeight = 52;
    static constexpr int questionEntryTypeId = 1;
    static constexpr int briefEntryTypeId = 8;

    static inline const QString preparingMessage =
        QStringLiteral("در حال آماده‌سازی...");
    static inline const QString waitText = QStringLiteral("لطفاً تا دریافت پاسخ صبر کنید");
    static inline const QString invalidCaseIdMessage = QStringLiteral("شناسه پرونده نامعتبر است");
    static inline const QString failedMessage =
        QStringLiteral("ثبت سؤال انجام نشد. لطفاً دوباره تلاش کنید.");
    static inline const QString missingInfoTitle =
        QStringLiteral("برای تنظیم لایحه اطلاعات بیشتری لازم است");
    static inline const QString missingInfoFallback =
        QStringLiteral("لطفاً درخواست را با جزئیات بیشتری ثبت کنید.");
    static inline const QString missingInfoAction = QStringLiteral("متوجه شدم");

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _submit();
    QCoro::Task<> _showMissingInformation(const LegalBriefResult &result);
    void _resetForm();
    void _applyMode();
    void _setSubmitting(bool submitting);
    void _setLoadingMessage(const QString &message);
    void _placeOverlay();

    Inputs _inputs;
    // Shared with a running request, so that the request outlives a page closed meanwhile.
    std::shared_ptr<LegalApiService> _legalApi = std::make_shared<LegalApiService>();
    bool _isBriefMode = false;
    bool _isSubmitting = false;
    QString _loadingMessage = preparingMessage;

    CustomAppBar *_header = nullptr;
    create_question_detail::Banner *_banner = nullptr;
    create_question_detail::InputBox *_input = nullptr;
    QLabel *_infoTitle = nullptr;
    QLabel *_infoText = nullptr;
    PrimaryButton *_sendButton = nullptr;
    SecondaryButton *_cancelButton = nullptr;
    create_question_detail::WaitingOverlay *_overlay = nullptr;
};

} // namespace kelvora

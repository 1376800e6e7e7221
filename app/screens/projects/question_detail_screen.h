#pragma once

#include "kelvora_export.h"

#include "models/question_model.h"
#include "services/api/ai_answer_api_service.h"
#include "utils/answer_section.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace kelvora {

class DocumentExportBar;
class PrimaryButton;

// One question of a case with the AI's answer, or one brief request with the brief. The
// answer the record carries is shown at once; without one, the stored AI answer is fetched
// once by its id. A question's answer is shown in collapsible sections, a brief whole. The
// floating copy button puts the answer on the clipboard as plain text; the row under the
// answer's title exports it as a Word or PDF file or prints it (Ctrl+P), headed with the case
// title when the opener knows it.
class KELVORA_APP_EXPORT QuestionDetailScreen : public Page {
    Q_OBJECT
public:
    explicit QuestionDetailScreen(QuestionModel question, QWidget *parent = nullptr);
    QuestionDetailScreen(QuestionModel question, QString caseTitle, QWidget *parent = nullptr);

    bool isBrief() const { return _question.entryTypeId == briefEntryTypeId; }
    bool isLoading() const { return _loading; }
    QString questionText() const { return _questionText; }
    QString caseTitle() const { return _caseTitle; }
    std::optional<QString> answer() const { return _answer; }
    std::optional<QString> error() const { return _error; }

    static constexpr int briefEntryTypeId = 8;
    static constexpr int pageMaxWidth = 900;
    static constexpr int bottomSpace = 88;
    static constexpr int copyButtonMargin = 16;
    static inline const QString noAnswerText = QStringLiteral("پاسخی ثبت نشده است");
    static inline const QString loadFailedText = QStringLiteral("دریافت پاسخ ناموفق بود");
    static inline const QString copiedText = QStringLiteral("پاسخ کپی شد");
    static inline const QString copyFailedText = QStringLiteral("کپی پاسخ ناموفق بود");

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _loadAnswer();
    void _copyAnswer();
    void _updateAnswerBody();
    void _placeCopyButton();
    bool _hasAnswer() const;
    QWidget *_buildQuestionCard();
    QWidget *_buildAnswerCard();

    QuestionModel _question;
    QString _caseTitle;
    AiAnswerApiService _aiAnswerApi;
    bool _loading = false;
    QString _questionText;
    std::optional<QString> _answer;
    std::optional<QString> _error;
    std::optional<QList<AnswerSection>> _sections; // split beforehand, for a long answer

    QLabel *_questionLabel = nullptr;
    QVBoxLayout *_answerBodyLayout = nullptr;
    QWidget *_answerBody = nullptr;
    PrimaryButton *_copyButton = nullptr;
    DocumentExportBar *_exportBar = nullptr;
};

} // namespace kelvora

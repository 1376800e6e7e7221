#pragma once

#include "kelvora_export.h"

#include "models/question_model.h"
#include "services/api/ai_answer_api_service.h"
#include "services/api/law_library_api_service.h"
#include "utils/answer_section.h"
#include "utils/citation_resolver.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QShortcut;
class QVBoxLayout;
class QWidget;

namespace kelvora {

class DocumentExportBar;
class CitationArticlePanel;
class CitationChipsRow;
class PrimaryButton;

// One question of a case with the AI's answer, or one brief request with the brief. The
// answer the record carries is shown at once; without one, the stored AI answer is fetched
// once by its id. A question's answer is shown in collapsible sections, a brief whole. The
// floating copy button puts the answer on the clipboard as plain text; the one beside it adds the
// full text of every cited article the library holds. The row under the answer's title exports
// it as a Word or PDF file or prints it (Ctrl+P), headed with the case title when the opener
// knows it. Once the answer is shown, its citations are checked against the law library (never
// blocking it): marked in the text, counted in a row of chips above it, and a verified one opens
// beside the answer (or in a sheet when narrow).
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
    // Room under the answer for the floating copy buttons at the end of the page (at least
    // this; more when the buttons are taller or stacked, see _placeCopyButton).
    static constexpr int bottomSpace = 88;
    static constexpr int copyButtonMargin = 16;
    static constexpr int copyButtonGap = 8;
    static inline const QString noAnswerText = QStringLiteral("پاسخی ثبت نشده است");
    static inline const QString loadFailedText = QStringLiteral("دریافت پاسخ ناموفق بود");
    static inline const QString copiedText = QStringLiteral("پاسخ کپی شد");
    static inline const QString copyFailedText = QStringLiteral("کپی پاسخ ناموفق بود");
    static inline const QString sourcesHeading = QStringLiteral("متن مواد مستند");

    // The citations as the library answered, once checked (empty before).
    const QList<ResolvedCitation> &citations() const { return _resolved; }
    bool citationsChecked() const { return _citationResolver != nullptr; }
    CitationArticlePanel *sidePanel() const { return _sidePanel; }
    // What "کپی با منابع" puts on the clipboard: the answer, then each article's copy text.
    static QString textWithSources(const QString &answerText, const QStringList &articleTexts);

Q_SIGNALS:
    // After the citations were checked and marked (for tests).
    void citationsReady();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _loadAnswer();
    QCoro::Task<> _checkCitations();
    void _showCitations();
    void _openCitation(const QString &key, qint64 articleId);
    QCoro::Task<> _openArticleSheet(qint64 articleId);
    void _closeSidePanel();
    void _revealCitation(const QString &key);
    QCoro::Task<> _copyWithSources();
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
    std::optional<QString> _serverCitations;       // the answer's "citations" as sent
    std::shared_ptr<CitationResolver> _citationResolver;
    QList<ResolvedCitation> _resolved;
    int _citationGeneration = 0;
    LawLibraryApiService _libraryApi;
    bool _copyingSources = false;

    QLabel *_questionLabel = nullptr;
    QVBoxLayout *_answerBodyLayout = nullptr;
    QWidget *_answerBody = nullptr;
    PrimaryButton *_copyButton = nullptr;
    DocumentExportBar *_exportBar = nullptr;
    PrimaryButton *_copySourcesButton = nullptr;
    QVBoxLayout *_chipsLayout = nullptr;
    QVBoxLayout *_column = nullptr; // the scrolled page's column
    CitationChipsRow *_chips = nullptr;
    QHBoxLayout *_besideLayout = nullptr;
    QWidget *_scroll = nullptr;
    CitationArticlePanel *_sidePanel = nullptr;
    QShortcut *_escape = nullptr;
};

} // namespace kelvora

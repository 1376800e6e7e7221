#pragma once

#include "kelvora_export.h"

#include "models/library_article_detail.h"
#include "services/api/law_library_api_service.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QLabel;
class QVBoxLayout;

namespace kelvora {

// One article of law: its law, its text, its notes, and buttons to the articles before and
// after it. Loads by the id it currently shows, so an answer for an article the user has
// already moved past is dropped. Copies the article as plain text and jumps to any other
// article of the same law through the article picker.
class KELVORA_APP_EXPORT LawLibraryDetailScreen : public Page {
    Q_OBJECT
public:
    LawLibraryDetailScreen(qint64 id, std::shared_ptr<LawLibraryApiService> service,
                           QWidget *parent = nullptr);

    // Without its own header, for showing the article inside another screen (beside an answer).
    void setAppBarShown(bool shown);

    qint64 currentId() const { return _currentId; }
    bool isLoading() const { return _loading; }
    bool isJumping() const { return _jumping; }
    const std::optional<LibraryArticleDetail> &detail() const { return _detail; }
    std::optional<QString> error() const { return _error; }

    // The text the copy button puts on the clipboard.
    static QString copyText(const LibraryArticleDetail &detail);
    // The sub-heading of the article card, or none when the title only repeats the number.
    static std::optional<QString> articleSubheading(const LibraryArticleText &article);
    // The heading of a note card.
    static QString noteHeading(const LibraryArticleText &note);

    static constexpr int pageMaxWidth = 760;
    static constexpr int noteSpacing = 10;
    static inline const QString loadFailedText = QStringLiteral("دریافت متن ماده انجام نشد.");
    static inline const QString notFoundText = QStringLiteral("ماده پیدا نشد");
    static inline const QString copiedText = QStringLiteral("متن ماده کپی شد");
    static inline const QString copyFailedText = QStringLiteral("کپی متن ماده انجام نشد");
    static inline const QString listFailedText = QStringLiteral("دریافت فهرست مواد انجام نشد");

    // Loads article `id`. Public for the check of overlapping loads: no control starts a load
    // while one runs.
    QCoro::Task<> _load(qint64 id);

Q_SIGNALS:
    // After every load that was not superseded, either way (for tests).
    void loadFinished();

private:
    QCoro::Task<> _jump();
    void _copy();
    void _render();
    QWidget *_buildArticlePage(const LibraryArticleDetail &detail);
    QWidget *_buildLawHeader(const LibraryArticleDetail &detail, QWidget *parent);
    QWidget *_buildTextCard(const LibraryArticleText &text, bool isNote, QWidget *parent);

    std::shared_ptr<LawLibraryApiService> _service;
    qint64 _currentId;
    std::optional<LibraryArticleDetail> _detail;
    bool _loading = true;
    std::optional<QString> _error;
    bool _jumping = false;
    bool _scrollToTop = false;

    QWidget *_appBar = nullptr;
    QStackedWidget *_body;
    QWidget *_loadingView;
    QWidget *_errorView;
    QLabel *_errorLabel;
    QScrollArea *_scroll;
    QWidget *_articlePage = nullptr;
    QPushButton *_jumpButton = nullptr;
};

} // namespace kelvora

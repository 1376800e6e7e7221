#pragma once

#include "kelvora_export.h"

#include <QWidget>

class QToolButton;

namespace kelvora {

class LawLibraryDetailScreen;

// A cited article beside an answer (or in a sheet below it on narrow windows): the article
// screen's own content (law, text, notes, previous and next) without its header, under a
// title row with a close button. Showing another article loads it in the same panel.
class KELVORA_APP_EXPORT CitationArticlePanel : public QWidget {
    Q_OBJECT
public:
    explicit CitationArticlePanel(QWidget *parent = nullptr);

    void showArticle(qint64 articleId);
    LawLibraryDetailScreen *article() const { return _article; }

    static constexpr int sideWidth = 420;
    // Windows at least this wide show the panel beside the answer; narrower, in a sheet.
    static constexpr int sideBySideWidth = 1200;

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LawLibraryDetailScreen *_article = nullptr;
    QToolButton *_close;
};

} // namespace kelvora

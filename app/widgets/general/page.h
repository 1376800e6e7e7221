#pragma once

#include "kelvora_export.h"

#include "widgets/general/pending_result.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

class QVBoxLayout;

namespace kelvora {

class Navigator;

// One screen on a Navigator. It shows its content filling the page (an empty page when there
// is none) over the theme's page background, and ends with close(result): the navigator
// removes it, whoever awaited the push resumes with the result, and the page is deleted.
class KELVORA_APP_EXPORT Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget *content = nullptr, QWidget *parent = nullptr);
    ~Page() override;

    // Takes ownership of `content` (null shows an empty page); the previous content is deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return _content; }

    // The navigator holding the page, or null before it is pushed.
    Navigator *navigator() const { return _navigator; }
    bool isFinished() const { return _finished; }

    // Closes the page with a result (invalid: none, as the back action gives). Closing twice
    // does nothing. Hides QWidget::close on purpose: a page always ends through here.
    void close(const QVariant &result = {});

    // The result the page ends with; copies stay valid after the page is deleted.
    PendingResult result() const { return _result; }

Q_SIGNALS:
    void closed(const QVariant &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class Navigator;
    void _finish(const QVariant &result);

    QVBoxLayout *_layout;
    QPointer<QWidget> _content;
    Navigator *_navigator = nullptr; // set and cleared by the navigator
    QPointer<QWidget> _focusBefore;  // focus owner when the page was pushed, restored on close
    PendingResult _result;
    bool _finished = false;
};

} // namespace kelvora

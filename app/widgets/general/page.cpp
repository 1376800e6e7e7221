#include "widgets/general/page.h"

#include "configs/theme.h"
#include "widgets/general/navigator.h"

#include <QCloseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvora {

Page::Page(QWidget *content, QWidget *parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    // Clicking an empty part of the page gives it the focus, so the back keys reach it.
    setFocusPolicy(Qt::ClickFocus);
    setContent(content);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

Page::~Page() {
    if (_navigator)
        _navigator->_forget(this);
    _result.complete(QVariant());
}

void Page::setContent(QWidget *content) {
    if (_content == content)
        return;
    if (_content)
        _content->deleteLater();
    _content = content;
    if (content)
        _layout->addWidget(content);
}

void Page::close(const QVariant &result) {
    if (_finished)
        return;
    if (_navigator)
        _navigator->_remove(this, result);
    else
        _finish(result);
}

void Page::_finish(const QVariant &result) {
    if (_finished)
        return;
    _finished = true;
    _result.complete(result);
    Q_EMIT closed(result);
    deleteLater();
}

void Page::paintEvent(QPaintEvent *) {
    const auto &colors = CurrentTheme::get().colors;
    QColor background =
        colors.scaffoldBackground.isValid() ? colors.scaffoldBackground : colors.background;
    if (!background.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), background);
}

void Page::closeEvent(QCloseEvent *event) {
    // QWidget::close() through a base pointer (or closing a page shown as its own window)
    // ends the page with none, like the back action.
    event->ignore();
    close();
}

} // namespace kelvora

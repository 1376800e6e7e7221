#pragma once

#include "kelvora_export.h"

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace kelvora {

// One question: a flat card (corners 18, hairline outline) whose header row holds the number
// in a small circle, the question and a chevron; pressing the header opens or closes the
// answer under it.
class KELVORA_APP_EXPORT FaqCard : public QWidget {
    Q_OBJECT
public:
    FaqCard(int number, const QString &question, const QString &answer, QWidget *parent = nullptr);

    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);
    QAbstractButton *header() const { return _header; }
    QLabel *answerLabel() const { return _answer; }

    static constexpr qreal cornerRadius = 18;

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _applyTheme();

    QAbstractButton *_header;
    QLabel *_answer;
    QString _answerText;
    bool _expanded = false;
};

} // namespace kelvora

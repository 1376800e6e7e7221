#pragma once

#include <QDateTime>
#include <QWidget>

class QLabel;

// The newest timeline row under the heading "latest recorded action (date)".
class CaseLatestEventCard : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `card`.
    CaseLatestEventCard(const QDateTime &date, QWidget *card, QWidget *parent = nullptr);

    QString headingText() const;
    QWidget *card() const { return _card; }

private:
    QLabel *_heading;
    QWidget *_card;
};

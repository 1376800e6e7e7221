#pragma once

#include "kelvora_export.h"

#include <QDateTime>
#include <QWidget>

class QLabel;

namespace kelvora {

// The newest timeline row under the heading "latest recorded action (date)".
class KELVORA_APP_EXPORT CaseLatestEventCard : public QWidget {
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

} // namespace kelvora

/*
 * Stacks a heading, made of a fixed title and the formatted date, over a card widget it is given.
 * The heading's HTML is built inside the callback given to Themed::follow, because the colours are
 * written into the markup and have to be read from the current theme each time it runs.
 */
#include "screens/projects/widgets/case_latest_event_card.h"

#include "configs/theme.h"
#include "utils/jalali_date_utils.h"
#include "widgets/general/themed.h"

#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kelvora {

CaseLatestEventCard::CaseLatestEventCard(const QDateTime &date, QWidget *card, QWidget *parent)
    : QWidget(parent), _card(card) {
    setObjectName(QStringLiteral("case-latest-event"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 22, 0, 0);
    column->setSpacing(0);
    // One rich label so the date follows the heading on the same line.
    _heading = new QLabel(this);
    _heading->setObjectName(QStringLiteral("case-latest-event-heading"));
    _heading->setTextFormat(Qt::RichText);
    _heading->setWordWrap(true);
    Themed::follow(_heading, [heading = _heading, date] {
        const ColorScheme &colors = CurrentTheme::get().colors;
        QColor muted = colors.onSurfaceVariant;
        muted.setAlphaF(0.76f);
        heading->setText(
            QStringLiteral("<span style=\"font-family:'Vazir'; font-size:14px; font-weight:800; "
                           "color:%1\">%2</span><span style=\"font-family:'Vazir'; "
                           "font-size:11px; font-weight:400; color:%3\">%4</span>")
                .arg(
                    colors.onSurface.name(), QStringLiteral("آخرین اقدام ثبت شده").toHtmlEscaped(),
                    muted.name(QColor::HexArgb),
                    (QStringLiteral(" (") + JalaliDateUtils::formatDate(date) + QStringLiteral(")"))
                        .toHtmlEscaped()));
    });
    column->addWidget(_heading);
    column->addSpacing(10);
    // The card is dereferenced here, so it must not be null.
    card->setParent(this);
    column->addWidget(card);
}

QString CaseLatestEventCard::headingText() const {
    // The label holds markup; passing it through a document drops the tags and turns escaped
    // characters back into plain ones.
    QTextDocument document;
    document.setHtml(_heading->text());
    return document.toPlainText();
}

} // namespace kelvora

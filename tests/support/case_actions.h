#pragma once

#include "support/find_child.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <source_location>

// Chooses one of a case's actions on its workspace as the user does: the button of the
// suggested next step when that action is the suggestion, else its row in the action list
// ("manage" is the case header's edit button). The overview must be on view.
inline void chooseCaseAction(QWidget *screen, const QString &key,
                             const std::source_location where = std::source_location::current()) {
    if (key == QLatin1String("manage")) {
        // The header's edit button, or its register-the-details button while it has none.
        auto *edit = screen->findChild<QAbstractButton *>(QStringLiteral("case-overview-edit"));
        if (!edit)
            edit = requireChild<QAbstractButton>(
                screen, QStringLiteral("case-overview-register-info"), where);
        edit->click();
    } else if (QWidget *suggested =
                   screen->findChild<QWidget *>(QStringLiteral("case-suggested-") + key)) {
        requireChild<QAbstractButton>(suggested, QStringLiteral("case-suggested-button"), where)
            ->click();
    } else {
        requireChild<QAbstractButton>(screen, QStringLiteral("case-action-") + key, where)->click();
    }
}

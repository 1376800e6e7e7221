/*
 * Offers a fixed set of three case actions in a bottom sheet and hands back the chosen key. The
 * menu gets no handler, so a tapped row closes the sheet with its key, and the coroutine waiting
 * in show() resumes with that value.
 */
#include "screens/projects/widgets/case_actions_sheet.h"

#include "screens/projects/widgets/case_actions_menu.h"
#include "widgets/general/bottom_sheet.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

const QSet<QString> &CaseActionsSheet::allowedKeys() {
    static const QSet<QString> keys{QStringLiteral("question"), QStringLiteral("note"),
                                    QStringLiteral("brief")};
    return keys;
}

QCoro::Task<std::optional<QString>> CaseActionsSheet::show(QWidget *context) {
    auto *sheet = new BottomSheet;
    sheet->setObjectName(QStringLiteral("case-actions-sheet"));
    sheet->setMaxHeightFraction(0.78);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("timeline-actions-sheet"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 0, 16, 16);
    CaseActionsMenu::Settings settings;
    settings.allowedKeys = allowedKeys();
    settings.cardStyle = false;
    layout->addWidget(new CaseActionsMenu(settings, body));
    sheet->setContent(body);
    const QVariant result = co_await BottomSheet::show(context, sheet);
    // A sheet that closes without a string, for example with an invalid QVariant, falls through to
    // none.
    if (result.typeId() == QMetaType::QString)
        co_return result.toString();
    co_return std::nullopt;
}

} // namespace kelvora

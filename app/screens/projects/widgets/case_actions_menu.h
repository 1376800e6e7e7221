#pragma once

#include "kelvora_export.h"

#include "configs/theme.h"
#include "utils/case_action_option.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

namespace kelvora {

// A list of case actions: separate cards (optionally two to a row) or one card with dividers.
// A tapped row calls the handler with its key; without a handler it closes the enclosing sheet
// or dialog with the key as the result.
class KELVORA_APP_EXPORT CaseActionsMenu : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &key)>;

    struct Settings {
        Handler onSelected;
        std::optional<QSet<QString>> allowedKeys;
        QList<CaseActionOption> options = caseActionOptions();
        std::optional<QString> heading;
        bool cardStyle = true;
        bool twoColumns = false;
    };

    explicit CaseActionsMenu(Settings settings, QWidget *parent = nullptr);

    // The options shown, in order.
    const QList<CaseActionOption> &shownOptions() const { return _shown; }
    // Shows `options` in the rows already there (titles, subtitles, badges: a file count that
    // arrives late), keeping the controls and so their place in the Tab order. False, with
    // nothing changed, when the options shown would not be the same keys in the same order.
    bool updateOptions(const QList<CaseActionOption> &options);
    // Rows of the two-column grid (each 1 or 2 cells); empty in one column.
    int gridRowCount() const { return _gridRows; }

    struct Accent {
        QColor foreground;
        QColor background;
    };
    // The row's icon colours: fixed pairs per key for cards in the light theme, else the
    // theme's secondary (assistant actions) or primary pair.
    static Accent accentFor(const CaseActionOption &option, bool cardStyle, const Theme &theme);

private:
    QList<CaseActionOption> _shown;
    std::optional<QSet<QString>> _allowedKeys;
    int _gridRows = 0;
};

} // namespace kelvora

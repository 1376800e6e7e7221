#pragma once

#include "kelvora_export.h"

#include "features/palette/palette_ranking.h"
#include "features/palette/palette_sources.h"
#include "widgets/general/overlay_panel.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace kelvora {

class PaletteView;

// The command palette (Ctrl+K, or the header's search icon): a card near the top of the
// window over the barrier holding a PaletteView. Closes with the chosen PaletteItem, or none
// (Escape, outside tap). open() then carries the choice out: opens the case or the article,
// or runs the action.
class KELVORA_APP_EXPORT CommandPalette : public OverlayPanel {
    Q_OBJECT
public:
    CommandPalette(std::shared_ptr<PaletteCaseSource> cases, std::shared_ptr<PaletteLawSource> laws,
                   QList<PaletteAction> actions, QWidget *parent = nullptr);

    PaletteView *view() const { return _view; }

    // Shows the palette over the window of `from` and carries out what is chosen. Does nothing
    // while a palette is already open there.
    static QCoro::Task<> open(QWidget *from);
    // The palette open now, or null.
    static CommandPalette *current();

    // The header's search icon: a button that opens the palette.
    static QWidget *searchButton(QWidget *parent);
    // Ctrl+K in the window of `window` opens the palette: the shortcut table's row, wired on
    // that window (the shell's screens wire it themselves when shown).
    static void installShortcut(QWidget *window);

    // The sources every palette reads: by default the case list the shell has loaded and a
    // law library cache kept for the session. Tests and the composition root may replace them.
    static void setCaseSource(std::shared_ptr<PaletteCaseSource> source);
    static void setLawSource(std::shared_ptr<PaletteLawSource> source);
    static std::shared_ptr<PaletteCaseSource> caseSource();
    static std::shared_ptr<PaletteLawSource> lawSource();
    // Shows the shortcut table; while empty, the "show shortcuts" action is not offered.
    using ShortcutsHook = std::function<void(QWidget *from)>;
    static void setShowShortcutsHook(ShortcutsHook hook);

    // The actions on offer from `from`: with a case's page in view also the question and the
    // brief for it.
    static QList<PaletteAction> actionsFor(QWidget *from);

    static constexpr int maximumWidth = 640;
    static constexpr int sideInset = 16;
    static constexpr int padding = 12;
    static constexpr qreal cornerRadius = 20;
    static constexpr int maximumHeight = 480;

    QRect restingGeometry(const QSize &area) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    PaletteView *_view;
};

} // namespace kelvora

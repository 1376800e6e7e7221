#pragma once

#include "kelvora_export.h"

#include "widgets/general/bottom_sheet.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

#include "screens/projects/widgets/add_note_section.h"
class QStackedLayout;

namespace kelvora {

// The sheet that records a note or another hand-recorded event: first a grid of the nine
// entry types, then the editor for the chosen type. The pending text and the last chosen type
// belong to the case screen, so unsaved text survives closing and reopening the sheet. It
// closes with true after a save and with none on cancel or dismissal.
class KELVORA_APP_EXPORT AddNoteSheet : public BottomSheet {
    Q_OBJECT
public:
    using SaveAction = std::function<QCoro::Task<bool>()>;

    AddNoteSheet(QString *pendingText, int *lastNoteType, SaveAction save,
                 QWidget *parent = nullptr);

    // `save` is copied before the first suspension.
    static QCoro::Task<bool> open(QWidget *context, QString *pendingText, int *lastNoteType,
                                  const SaveAction &save);

    bool atEditor() const { return _editor != nullptr; }
    int selectedType() const { return _selectedType; }
    AddNoteSection *editor() const { return _editor; }
    QWidget *typeSelection() const { return _selection; }
    // Taps the tile of `type` (what the grid does).
    void chooseType(int type);

    // Height of a grid tile for an area `width` wide in a window `windowWidth` wide.
    static int tileHeight(int width, int windowWidth);
    // The sheet's share of the window height at type selection and in the editor.
    static qreal selectionHeightFraction(const QSize &window);
    static constexpr qreal editorHeightFraction = 0.7;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildNoteTypeSelection();
    QCoro::Task<> _save();

    QString *_pendingText;
    int *_lastNoteType;
    SaveAction _saveAction;
    int _selectedType;
    QWidget *_selection = nullptr;
    QPointer<AddNoteSection> _editor;
    bool _saving = false;
};

} // namespace kelvora

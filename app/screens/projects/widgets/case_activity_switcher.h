#pragma once

#include "kelvora_export.h"

#include <QWidget>
#include <functional>

class QAbstractButton;

namespace kelvora {

// The two-tab control of the narrow case layout: "status and actions" and "case timeline"
// with the number of entries. Tapping the tab that is not selected reports it (true for the
// timeline); tapping the selected one does nothing.
class KELVORA_APP_EXPORT CaseActivitySwitcher : public QWidget {
    Q_OBJECT
public:
    CaseActivitySwitcher(int entries, bool showingTimeline, std::function<void(bool)> onChanged,
                         QWidget *parent = nullptr);

    QAbstractButton *overviewTab() const { return _overview; }
    QAbstractButton *timelineTab() const { return _timeline; }
    bool showingTimeline() const { return _showingTimeline; }
    // The entry count as the pill shows it.
    QString countText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _entries;
    bool _showingTimeline;
    QAbstractButton *_overview;
    QAbstractButton *_timeline;
};

} // namespace kelvora

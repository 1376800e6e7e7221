#pragma once

#include "kelvora_export.h"

#include <QWidget>
#include <functional>

class QAbstractButton;

namespace kelvora {

class TimelineFilterButton;

// The first row of every timeline list: the marker column with an add icon and a dashed line
// running down to the first card's marker, the "record next action" button, and, on long
// timelines, the filter at the row's far end.
class KELVORA_APP_EXPORT TimelineAddActionRow : public QWidget {
    Q_OBJECT
public:
    explicit TimelineAddActionRow(QWidget *parent = nullptr);

    void setOnAdd(std::function<void()> onAdd) { _onAdd = std::move(onAdd); }
    void setShowFilter(bool show);
    bool showsFilter() const { return _showFilter; }
    TimelineFilterButton *filterButton() const { return _filter; }

    QSize sizeHint() const override;

    static constexpr int rowHeight = 56;
    static constexpr int markerColumn = 40;
    static constexpr int lineTop = 21;
    static constexpr int filterSpace = 130;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _place();

    QAbstractButton *_add;
    TimelineFilterButton *_filter;
    bool _showFilter = false;
    std::function<void()> _onAdd;
};

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;

namespace kelvora {

class ProgressSpinner;

// Pull-to-refresh for a scrolled body: wheeling up past the top, dragging the body down from
// the top, or pressing F5 while the body is on screen runs the refresh. A spinner shows at the
// top while it runs, and no second refresh starts before the first has finished.
class KELVORA_APP_EXPORT PullToRefresh : public QObject {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<>()>;

    // Owned by `area`.
    static PullToRefresh *attach(QAbstractScrollArea *area, Refresh refresh);

    // Starts the refresh; false when one is already running.
    bool trigger();
    bool isRefreshing() const { return _refreshing; }
    ProgressSpinner *spinner() const { return _spinner; }

    // Upward wheel travel past the top (in eighths of a degree: 120 is one notch).
    static constexpr int wheelThreshold = 240;
    // Wheel travel older than this is forgotten, so a slow scroll to the top does not count.
    static constexpr int wheelMemoryMs = 600;
    static constexpr int dragThreshold = 80;
    static constexpr int spinnerDiameter = 28;
    static constexpr int spinnerTopMargin = 12;

Q_SIGNALS:
    void refreshStarted();
    void refreshFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PullToRefresh(QAbstractScrollArea *area, Refresh refresh);
    QCoro::Task<> _run();
    bool _atTop() const;
    bool _handlesKeysNow() const;
    void _placeSpinner();

    QAbstractScrollArea *_area;
    QPointer<QWidget> _window;
    Refresh _refresh;
    ProgressSpinner *_spinner;
    bool _refreshing = false;
    int _wheelTravel = 0;
    QElapsedTimer _lastWheel;
    bool _pulling = false;
    bool _pullFired = false;
    qreal _pullStartY = 0;
};

} // namespace kelvora

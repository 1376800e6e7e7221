#pragma once

#include "kelvora_export.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <functional>
#include <optional>

namespace kelvora {

// The timeline's filter: a small framed button with a filter icon, the current choice ("no
// filter" or the label of the filtered entry type) and a drop-down arrow. It opens a menu of
// "no filter" and the entry types present, and reports the choice.
class KELVORA_APP_EXPORT TimelineFilterButton : public QAbstractButton {
    Q_OBJECT
public:
    using Handler = std::function<void(std::optional<int> filter)>;

    explicit TimelineFilterButton(QWidget *parent = nullptr);

    void setChoices(const QList<int> &types, std::optional<int> current);
    void setOnChosen(Handler handler) { _onChosen = std::move(handler); }
    std::optional<int> current() const { return _current; }
    QString currentLabel() const;

    // Opens the menu and applies the choice (what a click does).
    QCoro::Task<> openMenu();

    QSize sizeHint() const override;

    static constexpr int maximumWidth = 126;
    static inline const QString noFilterKey = QStringLiteral("timeline-filter-none");
    static QString typeKey(int type) { return QStringLiteral("timeline-filter-%1").arg(type); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> _types;
    std::optional<int> _current;
    Handler _onChosen;
};

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include "models/faq_model.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QList>

class QVBoxLayout;

namespace kelvora {

class StateView;

// The frequently asked questions as numbered cards, each opening on its own to show the
// answer. Any failure of the fetch shows one retry button; its error is not shown.
class KELVORA_APP_EXPORT FaqScreen : public Page {
    Q_OBJECT
public:
    enum class State { loading, failed, empty, list };

    explicit FaqScreen(QWidget *parent = nullptr);

    State state() const { return _state; }
    const QList<FaqModel> &faqs() const { return _faqs; }

Q_SIGNALS:
    void stateChanged(FaqScreen::State state);

private:
    QCoro::Task<> _load();
    void _setState(State state);
    void _fillList();

    StateView *_states;
    QWidget *_listBody;
    QVBoxLayout *_listLayout;
    QList<FaqModel> _faqs;
    State _state = State::loading;
    int _loadGeneration = 0; // the newest fetch wins
};

} // namespace kelvora

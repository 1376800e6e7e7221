#pragma once

#include "kelvora_export.h"

#include <QListView>

namespace kelvora {

class AgendaListModel;

// The agenda's rows, painted: day headings, one card per session (time, case title, client,
// court and branch) and the toggle of the past group. Clicking a session or pressing Enter on
// it emits sessionActivated; the toggle opens and closes the past group.
class KELVORA_APP_EXPORT AgendaListView : public QListView {
    Q_OBJECT
public:
    explicit AgendaListView(AgendaListModel *model, QWidget *parent = nullptr);

    AgendaListModel *agendaModel() const { return _model; }
    // Acts on a row as a click does.
    void activateRow(int row);

    static constexpr int headingHeight = 44;
    static constexpr int sessionHeight = 78;
    static constexpr int toggleHeight = 50;

Q_SIGNALS:
    void sessionActivated(qint64 caseId);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    AgendaListModel *_model;
};

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include "utils/court_sessions.h"

#include <QAbstractListModel>
#include <QList>

namespace kelvora {

// The agenda as rows of a list: the collapsed group "جلسات گذشته" (its days only while it is
// open), then a heading per day followed by that day's sessions.
class KELVORA_APP_EXPORT AgendaListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { pastToggle, heading, session };
    enum Role { KindRole = Qt::UserRole + 1, SessionRole, PastRole, ExpandedRole };

    explicit AgendaListModel(QObject *parent = nullptr);

    void setAgenda(CourtAgenda agenda);
    const CourtAgenda &agenda() const { return _agenda; }
    bool isPastExpanded() const { return _pastExpanded; }
    void setPastExpanded(bool expanded);

    Kind kind(int row) const;
    // The session of a session row, or null.
    const CourtSession *session(int row) const;
    // The heading text of a heading row, the toggle's text for the toggle row.
    QString text(int row) const;
    // The first row of a day's heading, or -1.
    int rowOfDay(const QDate &day) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Row {
        Kind kind;
        bool past;
        int day;
        int session; // -1 for headings and the toggle
    };
    void _layRows();
    const SessionDay &_day(const Row &row) const;

    CourtAgenda _agenda;
    QList<Row> _rows;
    bool _pastExpanded = false;
};

} // namespace kelvora

/*
 * Flattens the two-level agenda of days and sessions into one list of rows. Each row stores only
 * its kind and its indexes into the agenda, and the accessors look the content up from there. The
 * rows therefore have to be laid again, inside a model reset, whenever the agenda or the expansion
 * changes.
 */
#include "screens/agenda/agenda_list_model.h"

#include "utils/persian_digits.h"

namespace kelvora {

AgendaListModel::AgendaListModel(QObject *parent) : QAbstractListModel(parent) {}

// The expansion state is kept, so an open past group stays open when a new agenda arrives.
void AgendaListModel::setAgenda(CourtAgenda agenda) {
    beginResetModel();
    _agenda = std::move(agenda);
    _layRows();
    endResetModel();
}

void AgendaListModel::setPastExpanded(bool expanded) {
    // Skips a needless reset, which would cost the views their current row.
    if (expanded == _pastExpanded)
        return;
    beginResetModel();
    _pastExpanded = expanded;
    _layRows();
    endResetModel();
}

// With one past day of two sessions and one upcoming day of one session, the closed group gives 3
// rows (toggle, heading, session) and the open one 6.
void AgendaListModel::_layRows() {
    _rows.clear();
    const auto addDays = [this](const QList<SessionDay> &days, bool past) {
        for (int day = 0; day < days.size(); ++day) {
            _rows.append(Row{Kind::heading, past, day, -1});
            for (int session = 0; session < days[day].sessions.size(); ++session)
                _rows.append(Row{Kind::session, past, day, session});
        }
    };
    if (!_agenda.past.isEmpty()) {
        // When present, the toggle is row 0. Its day index is -1, so it must not be passed to
        // _day().
        _rows.append(Row{Kind::pastToggle, true, -1, -1});
        if (_pastExpanded)
            addDays(_agenda.past, true);
    }
    addDays(_agenda.upcoming, false);
}

const SessionDay &AgendaListModel::_day(const Row &row) const {
    return row.past ? _agenda.past[row.day] : _agenda.upcoming[row.day];
}

AgendaListModel::Kind AgendaListModel::kind(int row) const {
    // A row out of range reports as a heading, so callers that need a real row must check the
    // range themselves.
    return row >= 0 && row < _rows.size() ? _rows[row].kind : Kind::heading;
}

const CourtSession *AgendaListModel::session(int row) const {
    if (row < 0 || row >= _rows.size() || _rows[row].kind != Kind::session)
        return nullptr;
    // Points into `_agenda`, so it is valid only until the next setAgenda().
    return &_day(_rows[row]).sessions[_rows[row].session];
}

QString AgendaListModel::text(int row) const {
    if (row < 0 || row >= _rows.size())
        return {};
    const Row &shown = _rows[row];
    switch (shown.kind) {
    case Kind::pastToggle:
        return QStringLiteral("جلسات گذشته (%1)").arg(PersianDigits::number(_agenda.pastCount()));
    case Kind::heading:
        return _day(shown).heading;
    case Kind::session:
        return _day(shown).sessions[shown.session].title;
    }
    return {};
}

// Days of a closed past group have no rows and give -1. Past rows come first, so a day present in
// both groups is found there while the group is open.
int AgendaListModel::rowOfDay(const QDate &day) const {
    for (int row = 0; row < _rows.size(); ++row)
        if (_rows[row].kind == Kind::heading && _day(_rows[row]).day == day)
            return row;
    return -1;
}

int AgendaListModel::rowCount(const QModelIndex &parent) const {
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant AgendaListModel::data(const QModelIndex &index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row >= _rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(row);
    case Qt::AccessibleTextRole: {
        if (const CourtSession *shown = session(row)) {
            // A screen reader gets the whole card in one phrase: time, title, then client and
            // place where they are known.
            QStringList parts{shown->timeText(), shown->title};
            if (!shown->client.isEmpty())
                parts.append(shown->client);
            if (!shown->placeText().isEmpty())
                parts.append(shown->placeText());
            return parts.join(QStringLiteral("، "));
        }
        return text(row);
    }
    case KindRole:
        return int(_rows[row].kind);
    case PastRole:
        return _rows[row].past;
    case ExpandedRole:
        return _pastExpanded;
    default:
        return {};
    }
}

} // namespace kelvora

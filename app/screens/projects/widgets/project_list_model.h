#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

class QFont;

namespace kelvora {

// The cards the case list shows: the loaded cases narrowed by the status filter, in the
// server's order. The texts a card draws are derived once per reset, not on every paint.
class KELVORA_APP_EXPORT ProjectListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What a card shows besides the title, ready to draw.
    struct CardTexts {
        QString client; // trimmed name, or the "not recorded" text
        bool clientMuted = false;
        QString court; // court, " · " and branch as shown
        bool courtMuted = false;
        QString lastUpdate;  // footer date
        bool closed = false; // drawn muted
        // Widths of the title and the two detail texts in their fonts, measured the first
        // time a card is laid out (negative until then); a card's height only compares them
        // with its width, so resizing the window measures nothing again.
        mutable float titleAdvance = -1;
        mutable float clientAdvance = -1;
        mutable float courtAdvance = -1;
    };

    enum Roles { ProjectIdRole = Qt::UserRole + 1, StatusRole, SearchLabelRole };

    explicit ProjectListModel(QObject *parent = nullptr);

    // The loaded cases with their cards' texts, derived by prepare() on any thread (nothing in
    // it touches a widget or a font), so that a long list costs the interface thread nothing
    // before its cards are laid out.
    struct Prepared {
        QList<ProjectModel> projects;
        QList<CardTexts> texts; // parallel to projects
    };
    static Prepared prepare(QList<ProjectModel> projects);

    // `rows` index `projects`; both are taken whole.
    void reset(QList<ProjectModel> projects, QList<int> rows);
    void reset(Prepared prepared, QList<int> rows);
    // Only the rows change (a new status filter over the same cases).
    void setRows(QList<int> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const ProjectModel &project(int row) const { return _projects[_rows[row]]; }
    const CardTexts &cardTexts(int row) const { return _texts[_rows[row]]; }
    // Row of the loaded list behind a card.
    int sourceRow(int row) const { return _rows[row]; }
    const QList<ProjectModel> &projects() const { return _projects; }
    // Width of a detail row's `text` in `font` (the detail rows' one font): many cards share a
    // client or a court, so each distinct text is measured once per list.
    float detailAdvance(const QString &text, const QFont &font) const;
    // Counts the resets: what was derived from the cards of an earlier one is stale.
    quint64 generation() const { return _generation; }

    // "نام ثبت نشده" when the client name is blank.
    static CardTexts cardTextsFor(const ProjectModel &project);
    // The branch as a card shows it: "شعبه " before it unless it already begins so.
    static QString branchLabel(const QString &branch);

private:
    QList<ProjectModel> _projects;
    QList<CardTexts> _texts; // parallel to _projects
    QList<int> _rows;
    quint64 _generation = 0;
    mutable QHash<QString, float> _detailAdvances;
};

} // namespace kelvora

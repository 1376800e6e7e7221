/*
 * Maps view rows to loaded cases through a list of indices, so a status filter can change without
 * touching the cases. A row passes through `_rows` to reach both `_projects` and `_texts`, which
 * therefore have to stay parallel, and every index in `_rows` has to lie within them. A load
 * derives the texts in prepare() and installs the result with reset(); setRows() then swaps the
 * indices alone.
 */
#include "screens/projects/widgets/project_list_model.h"

#include <QFontMetricsF>

namespace kelvora {

ProjectListModel::ProjectListModel(QObject *parent) : QAbstractListModel(parent) {}

ProjectListModel::Prepared ProjectListModel::prepare(QList<ProjectModel> projects) {
    Prepared prepared;
    prepared.projects = std::move(projects);
    prepared.texts.reserve(prepared.projects.size());
    for (const ProjectModel &project : std::as_const(prepared.projects))
        prepared.texts.append(cardTextsFor(project));
    return prepared;
}

void ProjectListModel::reset(QList<ProjectModel> projects, QList<int> rows) {
    reset(prepare(std::move(projects)), std::move(rows));
}

// Everything is replaced between the begin and end calls, the generation included, so a slot on
// modelReset already sees the new cases and the new count.
void ProjectListModel::reset(Prepared prepared, QList<int> rows) {
    beginResetModel();
    _projects = std::move(prepared.projects);
    _texts = std::move(prepared.texts);
    _rows = std::move(rows);
    _detailAdvances.clear();
    ++_generation;
    endResetModel();
}

// The generation and the cached widths stay as they are, because the cases and their texts are the
// same ones; only their selection differs.
void ProjectListModel::setRows(QList<int> rows) {
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

// The cache key is the text without the font, so callers have to pass the same font each time: a
// second font would get the width measured with the first.
float ProjectListModel::detailAdvance(const QString &text, const QFont &font) const {
    auto found = _detailAdvances.find(text);
    if (found == _detailAdvances.end())
        found = _detailAdvances.insert(text, float(QFontMetricsF(font).horizontalAdvance(text)));
    return *found;
}

int ProjectListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const {
    // project() and cardTexts() index without a check, so this test has to come before either is
    // called.
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const ProjectModel &item = project(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.title;
    case Qt::AccessibleDescriptionRole: {
        const CardTexts &texts = cardTexts(index.row());
        return QStringList{item.displayStatus(), texts.client, texts.court, texts.lastUpdate}.join(
            QStringLiteral("، "));
    }
    case ProjectIdRole:
        return item.id;
    case StatusRole:
        return item.status;
    case SearchLabelRole:
        return item.searchLabel();
    default:
        return {};
    }
}

QString ProjectListModel::branchLabel(const QString &branch) {
    if (branch.startsWith(QStringLiteral("شعبه")) || branch.startsWith(QStringLiteral("شعبۀ")))
        return branch;
    return QStringLiteral("شعبه ") + branch;
}

ProjectListModel::CardTexts ProjectListModel::cardTextsFor(const ProjectModel &project) {
    CardTexts texts;
    const QString client = project.clientName.value_or(QString()).trimmed();
    texts.clientMuted = client.isEmpty();
    texts.client = client.isEmpty() ? QStringLiteral("نام ثبت نشده") : client;

    const QString court = project.courtName.value_or(QString()).trimmed();
    const QString branch = project.branch.value_or(QString()).trimmed();
    texts.court = court.isEmpty() ? QStringLiteral("دادگاه ثبت نشده") : court;
    if (!branch.isEmpty())
        texts.court += QStringLiteral(" · ") + branchLabel(branch);
    // Muted only when both parts are blank. A blank court with branch "3" reads "دادگاه ثبت نشده ·
    // شعبه 3" and is drawn unmuted.
    texts.courtMuted = court.isEmpty() && branch.isEmpty();

    texts.lastUpdate = project.lastUpdate();
    // Case and surrounding spaces are ignored, so " Closed " counts as closed too.
    texts.closed = project.status.trimmed().toLower() == QStringLiteral("closed");
    return texts;
}

} // namespace kelvora

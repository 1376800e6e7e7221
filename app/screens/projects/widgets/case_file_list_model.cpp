/*
 * Feeds the files and their selection to a view. The rows come from the last setFiles, the
 * selection is kept apart as a set of ids, and data joins the two when a view asks for a row.
 */
#include "screens/projects/widgets/case_file_list_model.h"

#include "screens/projects/widgets/file_icon.h"

namespace kelvora {

int CaseFileListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(_files.size());
}

QVariant CaseFileListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _files.size())
        return {};
    const FileRecordModel &file = _files.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case titleRole:
        return file.title;
    case selectedRole:
        return _selected.contains(file.id);
    case kindRole:
        return int(FileIcon::kindFor(file.mimeType, file.originalName));
    case idRole:
        return file.id;
    default:
        return {};
    }
}

void CaseFileListModel::setFiles(QList<FileRecordModel> files) {
    beginResetModel();
    _files = std::move(files);
    endResetModel();
}

void CaseFileListModel::setSelectedIds(const QStringList &ids) {
    _selected = QSet<QString>(ids.begin(), ids.end());
    // The selection may change on any row, so the whole span is announced. With no files the last
    // row would be -1, which gives no valid index.
    if (!_files.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_files.size()) - 1), {selectedRole});
}

} // namespace kelvora

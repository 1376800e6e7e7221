/*
 * Holds a flat list of file records and, separately, the ids that are selected. Because the
 * selection goes by id and not by row, replacing the files leaves it in place.
 */
#pragma once

#include "kelvora_export.h"

#include "models/file_record_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QStringList>

namespace kelvora {

// The files of one case in the server's order, with which of them are selected.
class KELVORA_APP_EXPORT CaseFileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { titleRole = Qt::UserRole + 1, selectedRole, kindRole, idRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setFiles(QList<FileRecordModel> files);
    const QList<FileRecordModel> &files() const { return _files; }
    // For a row out of range, QList::value gives a default-built record instead of failing.
    FileRecordModel file(int row) const { return _files.value(row); }
    void setSelectedIds(const QStringList &ids);

private:
    QList<FileRecordModel> _files;
    QSet<QString> _selected;
};

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include "models/file_record_model.h"
#include "models/file_source.h"
#include "services/StorageServices/file_storage_service.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <exception>

class QAbstractButton;
class QLabel;
class QWidget;

namespace kelvora {

class CardSurface;
class CaseFileGrid;
class CaseFileListModel;
class CustomAppBar;
class StateView;

// The documents of one case as a grid of file tiles: upload from the camera, the pictures or
// the file system with a title; open, share and delete one file; select several (long press or
// Ctrl+click) to share or delete them together. Opened with the case's id and title; the
// opener reloads the case when it closes.
class KELVORA_APP_EXPORT CaseFilesScreen : public Page {
    Q_OBJECT
public:
    enum class State { loading, failed, loaded };
    enum class FileAction { open, share, remove };

    CaseFilesScreen(qint64 caseId, QString caseTitle, QWidget *parent = nullptr);

    // How many files the case has (the case page's badge); raises what getCaseFiles raises.
    static QCoro::Task<int> fileCount(qint64 caseId);

    qint64 caseId() const { return _caseId; }
    QString caseTitle() const { return _caseTitle; }
    State state() const { return _state; }
    QList<FileRecordModel> files() const;
    // Ids in the order they were selected.
    QStringList selectedIds() const { return _selectionOrder; }
    bool isUploading() const { return _uploading; }
    bool isSharing() const { return _sharing; }
    bool isDeleting() const { return _deleting; }
    QString pageTitle() const;
    CaseFileGrid *grid() const { return _grid; }

    // The pause between one dialog closing and the next opening (tests shorten it).
    static void setDialogCloseDelayForTesting(int milliseconds);
    static constexpr int dialogCloseDelayMs = 250;

    // The toast after files were handed to the desktop's share.
    static QString sharedMessage(int count);
    // The text an upload failure is shown with.
    static QString _getUploadErrorMessage(const std::exception &error);

Q_SIGNALS:
    void stateChanged(CaseFilesScreen::State state);
    // After every finished operation (reload, upload, open, share, delete), for tests.
    void operationFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _refreshFiles();
    QCoro::Task<> _showUploadMenu(QWidget *anchor);
    QCoro::Task<> _startUpload(FileSource source);
    QCoro::Task<> _handleFileTap(int row, QPoint globalPosition);
    QCoro::Task<> _openFile(FileRecordModel file);
    QCoro::Task<> _shareFile(FileRecordModel file);
    QCoro::Task<> _confirmDelete(FileRecordModel file);
    QCoro::Task<> _shareSelectedFiles();
    QCoro::Task<> _deleteSelectedFiles();
    QCoro::Task<> _waitForDialogToClose();
    static void _logError(const QString &operation, const std::exception &error);

    void _toggleSelection(const FileRecordModel &file);
    void _removeFromSelection(const QString &id);
    void _clearSelection();
    void _setState(State state);
    void _setUploading(bool uploading);
    void _setSharing(bool sharing);
    void _setDeleting(bool deleting);
    void _updateChrome();
    void _placeFloatingButtons();
    FileRecordModel _withCase(FileRecordModel file) const;

    qint64 _caseId;
    QString _caseTitle;
    FileStorageService _service;
    State _state = State::loading;
    bool _uploading = false;
    bool _sharing = false;
    bool _deleting = false;
    int _loadGeneration = 0;
    QStringList _selectionOrder;
    QHash<QString, FileRecordModel> _selection;

    CustomAppBar *_appBar;
    QWidget *_body;
    StateView *_states;
    CardSurface *_banner;
    QLabel *_headerTitle;
    QWidget *_emptyState;
    QAbstractButton *_emptyAddButton;
    QWidget *_gridHolder;
    CaseFileGrid *_grid;
    CaseFileListModel *_model;
    QWidget *_floating;
    QAbstractButton *_uploadButton;
    QAbstractButton *_shareButton;
    QAbstractButton *_deleteButton;
};

} // namespace kelvora

#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"

#include <QList>
#include <QListView>

class QStandardItemModel;

namespace kelvora {

// The suggestions under the case search field: one 58-high row per case (search icon, title,
// summary, status pill), at most 220 high and scrolling beyond. It never takes the focus, so
// typing goes on in the field while it is open; the field moves its highlight.
class KELVORA_APP_EXPORT ProjectSearchPopup : public QListView {
    Q_OBJECT
public:
    explicit ProjectSearchPopup(QWidget *parent = nullptr);

    void setSuggestions(const QList<ProjectModel> &projects);
    int count() const;
    const ProjectModel &suggestion(int row) const { return _projects[row]; }
    int highlighted() const;
    void moveHighlight(int delta);
    // Height for the current rows, capped at maxHeight.
    int preferredHeight() const;

    // "نتیجهٔ جستجو" when the case has no summary.
    static QString summaryFor(const ProjectModel &project);

    static constexpr int rowHeight = 58;
    static constexpr int maxHeight = 220;

Q_SIGNALS:
    void suggestionChosen(int row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStandardItemModel *_model;
    QList<ProjectModel> _projects;
};

} // namespace kelvora

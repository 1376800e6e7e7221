#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

namespace kelvora {

// The dark summary card of a case: its title with copy and edit controls (or one "register
// information" button while nothing but the title is known) and, when a session is set, the
// add-to-calendar control; client and court, a dashed rule and three facts: case number, judge
// and next session.
class KELVORA_APP_EXPORT CaseOverviewHeader : public QWidget {
    Q_OBJECT
public:
    CaseOverviewHeader(ProjectModel project, std::function<void()> onEdit,
                       QWidget *parent = nullptr);

    bool hasInformation() const { return _hasInformation; }
    // The texts of the second row and of the three facts, as shown.
    QString courtLine() const;
    QStringList factValues() const;

    // `value` when it already begins with `prefix`, else the prefix, a blank and the value.
    static QString _withPrefix(const QString &prefix, const QString &value);
    // What the copy button puts on the clipboard.
    static QString copyText(const ProjectModel &project);
    static bool hasInformation(const ProjectModel &project);

    static inline const QRgb gradientTop = 0xFF1E3A5F;
    static inline const QRgb gradientBottom = 0xFF172E4B;
    static inline const QRgb paleBlue = 0xFFBCD0E5;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _copyInfo(const QString &text);
    QAbstractButton *_infoIcon(const QString &icon, const QString &tooltip,
                               std::function<void()> action);

    ProjectModel _project;
    std::function<void()> _onEdit;
    bool _hasInformation = false;
    QLabel *_court = nullptr;
    QList<QLabel *> _facts;
};

} // namespace kelvora

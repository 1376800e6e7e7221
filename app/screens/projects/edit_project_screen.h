#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"
#include "services/api/case_api_service.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <functional>
#include <optional>

class QComboBox;
class QToolButton;

namespace kelvora {

class CustomTextField;

// The form that changes a case's details: title, client, court, branch, judge, case number,
// next session (its day from the date picker, its hour and minute in the field beside it) and
// status. It closes with true after a successful save (having handed
// the updated case to the callback and raised the case change signal), and with none when
// cancelled.
class KELVORA_APP_EXPORT EditProjectScreen : public Page {
    Q_OBJECT
public:
    using UpdateCallback = std::function<void(const ProjectModel &project)>;

    EditProjectScreen(ProjectModel project, UpdateCallback onUpdated, QWidget *parent = nullptr);

    // One of "new", "InProgress" and "Closed" for any stored status.
    static QString _normalizeStatus(const QString &status);

    // The session the save sends: none while no date is chosen or the time does not read. The
    // stored value itself while its day and time (on the court's clock) are unchanged; else the
    // chosen day and time, which the court reads on its own clock.
    std::optional<QDateTime> chosenDate() const;
    CustomTextField *field(const QString &name) const;
    QComboBox *statusField() const { return _status; }

    static inline const QStringList statusValues{
        QStringLiteral("new"), QStringLiteral("InProgress"), QStringLiteral("Closed")};

private:
    QCoro::Task<> _selectDate();
    QCoro::Task<> _saveChanges();
    // Shows the chosen day, and the time field beside it only with a day.
    void _showSession();
    void _clearSession();
    ProjectModel _project;
    UpdateCallback _onUpdated;
    CaseApiService _caseService;
    std::optional<QDateTime> _storedSession; // as read from the server
    std::optional<QDateTime> _storedOnCourtClock;
    std::optional<QDate> _sessionDay;
    QString _selectedStatus;

    CustomTextField *_titleController;
    CustomTextField *_clientNameController;
    CustomTextField *_courtNameController;
    CustomTextField *_branchController;
    CustomTextField *_judgeNameController;
    CustomTextField *_caseNumberController;
    CustomTextField *_nextSessionDateController;
    CustomTextField *_sessionTimeController;
    QToolButton *_clearSessionButton;
    QComboBox *_status;
};

} // namespace kelvora

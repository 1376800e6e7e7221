/*
 * Turns a status string into a state and the state into a label or a colour. Both lookups first
 * normalize the text and then pass it to stateOf, the place where spellings are compared, so a new
 * spelling belongs there.
 */
#include "utils/case_status_utils.h"

namespace kelvora {

namespace {

enum class CaseState { New, InProgress, Closed, Unknown };

CaseState stateOf(const QString &normalized) {
    if (normalized == u"new")
        return CaseState::New;
    if (normalized == u"in progress" || normalized == u"inprogress" || normalized == u"in_progress")
        return CaseState::InProgress;
    if (normalized == u"closed")
        return CaseState::Closed;
    return CaseState::Unknown;
}

} // namespace

QString CaseStatusUtils::_normalize(const QString &status) {
    // Only the ends are trimmed, so " In-Progress " becomes "in progress", while doubled blanks
    // inside stay and match no state.
    return status.trimmed().toLower().replace(u'-', u' ');
}

QString CaseStatusUtils::displayName(const QString &status) {
    const QString normalized = _normalize(status);
    if (normalized.isEmpty())
        return QStringLiteral("نامشخص");
    CaseState state = stateOf(normalized);
    if (state == CaseState::Unknown)
        state = stateOf(QString(normalized).replace(u'_', u' '));
    switch (state) {
    case CaseState::New:
        return QStringLiteral("جدید");
    case CaseState::InProgress:
        return QStringLiteral("در حال انجام");
    case CaseState::Closed:
        return QStringLiteral("مختومه");
    case CaseState::Unknown:
        // With no default label, a compiler can warn when a new state is not handled here.
        break;
    }
    return QStringLiteral("نامشخص");
}

QColor CaseStatusUtils::colorFor(const QString &status) {
    switch (stateOf(_normalize(status))) {
    case CaseState::New:
        return newColor;
    case CaseState::InProgress:
        return inProgressColor;
    case CaseState::Closed:
        return closedColor;
    case CaseState::Unknown:
        break;
    }
    return unknownColor;
}

} // namespace kelvora

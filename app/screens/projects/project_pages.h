#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"

#include <QCoroTask>
#include <QVariant>

#include <functional>

class QWidget;

namespace kelvora {

class Page;

// The pages the case list and the dashboard open: a case's detail screen and the create-case
// screen, whose factories the composition root fills. While one is empty, nothing opens and
// the miss is logged as an error.
class KELVORA_APP_EXPORT ProjectPages {
public:
    ProjectPages() = delete;

    using ProjectPageFactory = std::function<Page *(const ProjectModel &project)>;
    using PageFactory = std::function<Page *()>;
    static void setProjectDetailFactory(ProjectPageFactory factory);
    // The page must close with true once it has created a case.
    static void setCreateCaseFactory(PageFactory factory);
    static bool hasProjectDetailFactory();
    static bool hasCreateCaseFactory();

    // The pages, or null when their factory is empty.
    static Page *projectDetailPage(const ProjectModel &project);
    static Page *createCasePage();

    // Pushes the case's page on the navigator holding `from` and waits until it closes.
    static QCoro::Task<QVariant> openProject(QWidget *from, ProjectModel project);
    // Pushes the create-case page; true when it closed having created a case.
    static QCoro::Task<bool> createCase(QWidget *from);

    static QString createCaseTitle() { return QStringLiteral("ایجاد پرونده جدید"); }
    static QString createdMessage() { return QStringLiteral("پرونده جدید ایجاد شد"); }
};

} // namespace kelvora

#include "screens/projects/project_pages.h"

#include "widgets/general/custom_app_bar.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"

#include <QVBoxLayout>

namespace {

ProjectPages::ProjectPageFactory &detailFactory() {
    static ProjectPages::ProjectPageFactory factory;
    return factory;
}

ProjectPages::PageFactory &createFactory() {
    static ProjectPages::PageFactory factory;
    return factory;
}

// A page with only its header, for screens that are not built yet.
Page *emptyTitledPage(const QString &title, const QString &name) {
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CustomAppBar(title));
    layout->addStretch(1);
    auto *page = new Page(content);
    page->setObjectName(name);
    page->setAccessibleName(title);
    return page;
}

} // namespace

void ProjectPages::setProjectDetailFactory(ProjectPageFactory factory) {
    detailFactory() = std::move(factory);
}

void ProjectPages::setCreateCaseFactory(PageFactory factory) {
    createFactory() = std::move(factory);
}

Page *ProjectPages::projectDetailPage(const ProjectModel &project) {
    if (detailFactory())
        if (Page *page = detailFactory()(project))
            return page;
    return emptyTitledPage(project.title, QStringLiteral("project-detail-page"));
}

Page *ProjectPages::createCasePage() {
    if (createFactory())
        if (Page *page = createFactory()())
            return page;
    return emptyTitledPage(createCaseTitle(), QStringLiteral("create-case-page"));
}

QCoro::Task<QVariant> ProjectPages::openProject(QWidget *from, ProjectModel project) {
    Navigator *navigator = Navigator::of(from);
    if (!navigator)
        co_return QVariant();
    co_return co_await navigator->push(projectDetailPage(project));
}

QCoro::Task<bool> ProjectPages::createCase(QWidget *from) {
    Navigator *navigator = Navigator::of(from);
    if (!navigator)
        co_return false;
    const QVariant result = co_await navigator->push(createCasePage());
    co_return result.typeId() == QMetaType::Bool &&result.toBool();
}

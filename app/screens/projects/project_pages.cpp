/*
 * Holds two page factories and opens the pages they make on the navigator found from a widget.
 * Once the factories are filled, opening looks up the navigator, asks the factory for a page,
 * pushes it and suspends until it closes. With no navigator or no page it ends at once with an
 * empty or false result.
 */
#include "screens/projects/project_pages.h"

#include "utils/diagnostics.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"

namespace kelvora {

namespace {

// The static is made on the first call, so a setter can run during another file's static
// initialization without meeting an unbuilt factory.
ProjectPages::ProjectPageFactory &detailFactory() {
    static ProjectPages::ProjectPageFactory factory;
    return factory;
}

ProjectPages::PageFactory &createFactory() {
    static ProjectPages::PageFactory factory;
    return factory;
}

void logUnregistered(const char *name) {
    qCCritical(lcApp) << "No screen registered for" << name;
}

} // namespace

void ProjectPages::setProjectDetailFactory(ProjectPageFactory factory) {
    detailFactory() = std::move(factory);
}

void ProjectPages::setCreateCaseFactory(PageFactory factory) {
    createFactory() = std::move(factory);
}

bool ProjectPages::hasProjectDetailFactory() {
    return bool(detailFactory());
}

bool ProjectPages::hasCreateCaseFactory() {
    return bool(createFactory());
}

Page *ProjectPages::projectDetailPage(const ProjectModel &project) {
    if (!detailFactory()) {
        logUnregistered("case-detail");
        return nullptr;
    }
    return detailFactory()(project);
}

Page *ProjectPages::createCasePage() {
    if (!createFactory()) {
        logUnregistered("create-case");
        return nullptr;
    }
    return createFactory()();
}

QCoro::Task<QVariant> ProjectPages::openProject(QWidget *from, ProjectModel project) {
    Navigator *navigator = Navigator::of(from);
    if (!navigator)
        co_return QVariant();
    Page *page = projectDetailPage(project);
    if (!page)
        co_return QVariant();
    co_return co_await navigator->push(page);
}

QCoro::Task<bool> ProjectPages::createCase(QWidget *from) {
    Navigator *navigator = Navigator::of(from);
    if (!navigator)
        co_return false;
    Page *page = createCasePage();
    if (!page)
        co_return false;
    const QVariant result = co_await navigator->push(page);
    // Requires a real bool: an invalid variant gives false, and so does an int 1, which toBool()
    // alone would turn into true.
    co_return result.typeId() == QMetaType::Bool &&result.toBool();
}

} // namespace kelvora

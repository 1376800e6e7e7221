#include "support/fake_file_opener.h"

using namespace kelvora;

bool FakeFileOpener::open(const QString &path) {
    if (fails)
        return false;
    opened.append(path);
    return true;
}

bool FakeFileOpener::showInFolder(const QString &path) {
    if (fails)
        return false;
    shownInFolder.append(path);
    return true;
}

bool FakeFileOpener::share(const QStringList &paths, const QString &text) {
    if (fails)
        return false;
    shares.append({paths, text});
    return true;
}

std::shared_ptr<FakeFileOpener> FakeFileOpener::install() {
    auto opener = std::make_shared<FakeFileOpener>();
    FileOpener::setInstance(opener);
    return opener;
}

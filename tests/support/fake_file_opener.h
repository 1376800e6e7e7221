#pragma once

#include "platform/file_opener.h"

#include <QList>
#include <QStringList>
#include <memory>

using namespace kelvora;

// Records what was opened and shared; `fails` makes every call refuse.
class FakeFileOpener : public FileOpener {
public:
    bool open(const QString &path) override;
    bool showInFolder(const QString &path) override;
    bool share(const QStringList &paths, const QString &text) override;

    struct Share {
        QStringList paths;
        QString text;
    };
    QStringList opened;
    QStringList shownInFolder;
    QList<Share> shares;
    bool fails = false;

    // Installs a fresh fake as the process-wide opener and returns it.
    static std::shared_ptr<FakeFileOpener> install();
};

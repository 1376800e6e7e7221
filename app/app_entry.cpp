#include "app_entry.h"

#include "utils/diagnostics.h"

#include <QVBoxLayout>
#include <QWidget>

namespace AppEntry {

void prepareProcess() {}

void main(QWidget *window, const QStringList &arguments) {
    Q_UNUSED(arguments);
    Diagnostics::configure();
    if (!window->layout()) {
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
}

} // namespace AppEntry

#pragma once

#include "kelvora_export.h"

#include "features/remote/startup_card_page.h"

#include <QString>
#include <optional>

namespace kelvora {

// Blocks the program while the installed version is older than the server accepts; the only
// way on is the store page of this build.
class KELVORA_APP_EXPORT UpdateRequiredScreen : public StartupCardPage {
    Q_OBJECT
public:
    UpdateRequiredScreen(QString installedVersion, QString requiredVersion,
                         std::optional<QString> message, QWidget *parent = nullptr);

    static QString openFailedMessage() { return QStringLiteral("بازکردن لینک ممکن نبود"); }

protected:
    // The back keys must not lead away from this screen.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _openUpdateLink();
};

} // namespace kelvora

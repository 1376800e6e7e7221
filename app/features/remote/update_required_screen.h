#pragma once

#include "features/remote/startup_card_page.h"

#include <QString>
#include <optional>

// Blocks the program while the installed version is older than the server accepts; the only
// way on is the store page of this build.
class UpdateRequiredScreen : public StartupCardPage {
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

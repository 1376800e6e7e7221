#pragma once

#include "kelvora_export.h"

#include "features/remote/startup_card_page.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace kelvora {

// Shown when the configuration (or the session check) could not reach the services: why it
// may have happened, the technical details on request, retry, and a call to support.
class KELVORA_APP_EXPORT RemoteConfigErrorScreen : public StartupCardPage {
    Q_OBJECT
public:
    RemoteConfigErrorScreen(std::function<void()> onRetry, QString errorMessage,
                            std::optional<QString> details, QWidget *parent = nullptr);

    // The text the details dialog shows: the details trimmed, or a fixed line without them.
    static QString detailsText(const std::optional<QString> &details);

private:
    QCoro::Task<> _showDetails();
    void _callSupport();

    std::function<void()> _onRetry;
    std::optional<QString> _details;
};

} // namespace kelvora

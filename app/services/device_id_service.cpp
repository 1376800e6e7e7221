/*
 * Finds the identifier by falling through three sources: the native side over the device channel,
 * then the preference store, then a newly made one that is stored for the next call. A later
 * source is tried only when the earlier one gave nothing usable, so a native answer is returned
 * without being written to the store.
 */
#include "services/device_id_service.h"

#include "platform/device_channel.h"
#include "services/StorageServices/preference_store.h"
#include "utils/diagnostics.h"

#include <QRandomGenerator>
#include <chrono>

namespace kelvora {

namespace {

const QString deviceIdKey = QStringLiteral("kelvora.device_id");

// Microseconds since the epoch, "-", and a number drawn from the system's secure source.
QString newDeviceId() {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    // The upper bound is excluded, so the number runs from 0 to 2147483646.
    quint32 random = QRandomGenerator::system()->bounded(quint32(2147483647));
    return QString::number(qint64(micros)) + u'-' + QString::number(random);
}

QCoro::Task<std::optional<QString>> askNativeSide() {
    try {
        std::optional<QVariant> answer =
            co_await DeviceChannel::instance().invoke(QStringLiteral("getDeviceId"));
        // An answer of another type is ignored rather than converted to text, and one of blanks
        // alone counts as none.
        if (answer && answer->typeId() == QMetaType::QString) {
            QString trimmed = answer->toString().trimmed();
            if (!trimmed.isEmpty())
                co_return trimmed;
        }
    } catch (const std::exception &error) {
        qCDebug(lcApp) << "Device channel failed:" << error.what();
    } catch (...) {
        qCDebug(lcApp) << "Device channel failed";
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<QString> DeviceIdService::getDeviceId() const {
    if (std::optional<QString> native = co_await askNativeSide())
        co_return *native;
    PreferenceStore &store = PreferenceStore::instance();
    std::optional<QString> stored = store.getString(deviceIdKey);
    // An empty stored value counts as missing and is overwritten below.
    if (stored && !stored->isEmpty())
        co_return *stored;
    QString created = newDeviceId();
    store.setString(deviceIdKey, created);
    co_return created;
}

} // namespace kelvora

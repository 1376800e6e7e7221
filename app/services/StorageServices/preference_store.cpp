#include "services/StorageServices/preference_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace kelvora {

namespace {
// Keys are stored verbatim in one group; QSettings treats "/" as a group separator, so keys
// of the store never contain one.
QString storeKey(const QString &key) {
    return QStringLiteral("prefs/") + key;
}

// Whether `settings` already holds `text` under `key`, as the file on disk would give it back
// (every value of the file reads as text), with nothing pending from a write that failed.
// Writing it again would change nothing but cost the file's write and its flush to disk.
bool holds(const QSettings &settings, const QString &key, const QString &text) {
    if (settings.status() != QSettings::NoError)
        return false;
    const QVariant current = settings.value(key);
    return current.isValid() && current.toString() == text &&
           (current.typeId() == QMetaType::QString || current.typeId() == QMetaType::Bool);
}
} // namespace

PreferenceStore &PreferenceStore::instance() {
    static PreferenceStore store;
    return store;
}

PreferenceStore::PreferenceStore() {
    useFile(QDir(dataDirectory()).filePath(QStringLiteral("preferences.ini")));
}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::useFile(const QString &path) {
    if (_settings)
        _settings->sync();
    QDir().mkpath(QFileInfo(path).absolutePath());
    _settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString PreferenceStore::filePath() const {
    return _settings->fileName();
}

std::optional<QString> PreferenceStore::getString(const QString &key) const {
    QVariant value = _settings->value(storeKey(key));
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const {
    QVariant value = _settings->value(storeKey(key));
    if (!value.isValid())
        return std::nullopt;
    // INI files give text back; only the two literals written by setBool count.
    QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

bool PreferenceStore::contains(const QString &key) const {
    return _settings->contains(storeKey(key));
}

void PreferenceStore::setString(const QString &key, const QString &value) {
    if (holds(*_settings, storeKey(key), value))
        return;
    _settings->setValue(storeKey(key), value);
    _settings->sync();
}

void PreferenceStore::setBool(const QString &key, bool value) {
    if (holds(*_settings, storeKey(key), value ? QStringLiteral("true") : QStringLiteral("false")))
        return;
    _settings->setValue(storeKey(key), value);
    _settings->sync();
}

void PreferenceStore::remove(const QString &key) {
    if (_settings->status() == QSettings::NoError && !_settings->contains(storeKey(key)))
        return;
    _settings->remove(storeKey(key));
    _settings->sync();
}

void PreferenceStore::sync() {
    _settings->sync();
}

QString PreferenceStore::dataDirectory() {
    QString fromEnv = qEnvironmentVariable("KELVORA_DATA_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace kelvora

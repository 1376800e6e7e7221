#pragma once

#include "kelvora_export.h"

#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace kelvora {

// The key-value preference store (text and boolean values) of the platform, over QSettings in
// an INI file. The file is in KELVORA_DATA_DIR when set, else in the user's configuration
// folder. Tests point it at a temporary file with useFile().
class KELVORA_CORE_EXPORT PreferenceStore {
public:
    static PreferenceStore &instance();

    // Reopens the store on the given INI file (tests, and hosts that choose the folder).
    void useFile(const QString &path);
    QString filePath() const;

    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    bool contains(const QString &key) const;
    void setString(const QString &key, const QString &value);
    void setBool(const QString &key, bool value);
    void remove(const QString &key);
    // Writes pending changes to disk now.
    void sync();

    // Folder for the program's own data (preferences, downloads): KELVORA_DATA_DIR or the
    // platform's application data folder.
    static QString dataDirectory();

private:
    PreferenceStore();
    ~PreferenceStore();
    std::unique_ptr<QSettings> _settings;
};

} // namespace kelvora

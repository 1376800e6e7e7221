#include "support/temp_stores.h"

#include "services/StorageServices/preference_store.h"

#include <QFile>

using namespace kelvora;

TempStores::TempStores() {
    PreferenceStore &store = PreferenceStore::instance();
    _previousPreferencePath = store.filePath();
    store.useFile(_dir.filePath(QStringLiteral("preferences.ini")));
    _previousSecrets = SecretStore::setInstance(&_secrets);
}

TempStores::~TempStores() {
    SecretStore::setInstance(_previousSecrets);
    PreferenceStore::instance().useFile(_previousPreferencePath);
}

QString TempStores::preferencePath() const {
    return PreferenceStore::instance().filePath();
}

QByteArray TempStores::preferenceFileText() const {
    PreferenceStore::instance().sync();
    QFile file(preferencePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

#pragma once
// The desktop's secret store through QtKeychain: the Secret Service on a
// Linux desktop (GNOME Keyring, KeePassXC, ...), KWallet on a KDE one. Each
// call waits for the store's answer in a local event loop, so it may unlock
// the keyring by asking the user. Never falls back to a file of its own.

#include "app/SecretStoreIF.h"

class KeychainSecretStore : public SecretStoreIF {
public:
    // How long a call waits for the store (an unlock prompt included).
    static constexpr int kAnswerTimeoutMs = 60000;

    Status read(const QString& service, const QString& key, QString* secret) override;
    bool write(const QString& service, const QString& key, const QString& secret) override;
    bool remove(const QString& service, const QString& key) override;
};

#pragma once
// The proxy password. It lives in the desktop's secret store, never in the
// preference files. A password an earlier installation left in the
// preferences (Base64 of its UTF-8 bytes XOR-ed with the password key) is
// read once, moved to the secret store and blanked in the file. With no
// secret store reachable the password is kept for the running program only.
//
// One process-wide instance; GUI thread only. Nothing here logs a password.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class QSettings;
class SecretStoreIF;

class ProxyCredentials {
public:
    struct Password {
        QString text;
        // False when no secret store answered: the password (if any) lasts
        // only as long as the program runs.
        bool kept = true;
    };

    static ProxyCredentials& instance();
    // Puts `store` in place of the desktop's secret store (null: the desktop's
    // again) and forgets the passwords kept for the running program.
    void setSecretStore(std::unique_ptr<SecretStoreIF> store);

    // The proxy password for the framework store `prefs`; moves a password in
    // the old stored form to the secret store first.
    Password password(QSettings& prefs, const QByteArray& passwordKey);
    // Keeps `password` for `prefs` and blanks the old stored form; an empty
    // password removes it. False when it could only be kept for the running program.
    bool setPassword(QSettings& prefs, const QString& password);

    // The old stored form: Base64 text of the UTF-8 bytes, each XOR-ed with the
    // byte of `key` at the same position modulo the key's length. Nothing when
    // the stored value is no Base64 or there is no key.
    static std::optional<QString> decodeStoredPassword(const QString& stored, const QByteArray& key);

private:
    ProxyCredentials();
    ~ProxyCredentials();
    SecretStoreIF& store();
    // Stores or removes; false when the secret store did not answer.
    bool keep(const QString& service, const QString& password);

    std::unique_ptr<SecretStoreIF> m_store;
    QHash<QString, QString> m_runningOnly; // service → password no secret store took
};

#pragma once
// The desktop's secret store as the program uses it: one secret per service
// and key. An interface, so tests can put an in-memory store in its place.

#include <QString>

class SecretStoreIF {
public:
    enum class Status {
        Found,
        NotFound,
        Unreachable, // no secret store answered (none running, locked and refused, no session bus)
    };

    virtual ~SecretStoreIF() = default;

    // Reads the secret into `secret` (left as it was unless Found).
    virtual Status read(const QString& service, const QString& key, QString* secret) = 0;
    // Stores the secret; false when the store did not take it.
    virtual bool write(const QString& service, const QString& key, const QString& secret) = 0;
    // Removes the secret; true when it is gone (or was never there).
    virtual bool remove(const QString& service, const QString& key) = 0;
};

#pragma once
// The four texts the job and profiling code reads: the copyright line of new
// profiles and the references, illuminants and temporary folders. Set once at
// start-up, on the GUI thread; read from any thread afterwards.

#include <QString>

class ConfigIF {
public:
    // The process-wide Config, created empty on first use.
    static ConfigIF* instance();

    virtual ~ConfigIF() = default;
    virtual void setup(const QString& tempBase, const QString& templatesPath, const QString& copyrightText) = 0;
    virtual QString getCopyrightText() const = 0;
    virtual QString getReferencesPath() const = 0;
    virtual QString getIlluminantsPath() const = 0;
    virtual QString getTmpPath() const = 0;
};

#pragma once
// A light source given by its spectrum, read from an illuminant file.

#include <QString>

#include <cstdint>

class IlluminantIF {
public:
    virtual ~IlluminantIF() = default;

    virtual void range(int32_t& start, int32_t& end, int32_t& step) const = 0;
    virtual double value(int32_t i) const = 0;
    virtual int32_t start() const = 0;
    virtual int32_t end() const = 0;
    virtual int32_t step() const = 0;
    virtual QString name() const = 0;
    virtual void setName(const QString& name) = 0;
    virtual int loadFromFile(const QString& path, QString& message) = 0;
};

#pragma once
// The colour picker's magnifier as the controller calls it. The magnifier
// item registers itself with the controller when QML creates it (and
// unregisters when QML destroys it). It lives with the views, which implement
// it; the controller only calls it. Tests give a stub.

#include <QImage>
#include <QSize>
#include <QVector>

class ombrelQtMagnifierIF {
public:
    virtual ~ombrelQtMagnifierIF() = default;

    // How many source pixels the magnifier shows (32 x 32 unless set otherwise).
    virtual QSize sourceSize() const = 0;
    // The picture around the picked point and the picked values, once as
    // percentages and once as the colour (both 0..1 per channel).
    virtual void setImage(const QImage& image, const QVector<double>& percentValues,
                          const QVector<double>& colorValues) = 0;
};

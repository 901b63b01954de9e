#pragma once
// The shot's own pixels as the image view uses them: resampled to the
// geometry on screen, wrapped as framework images for the display
// conversion, and averaged around a point for the raw picker. Samples are
// read by their type: 8-bit and 16-bit as integers, floats as floats (full
// scale 1.0).

#include "framework/IccSignature.h"

#include <QSize>
#include <QTransform>
#include <QVector>

#include <memory>

class RawImage;
class tSRO_ColorImageIF;

// Nearest-neighbour copy of `source` of exactly `size`: pixel (i, n) is the
// source pixel whose centre lies nearest the inverse of `transform` applied
// to the centre ((i + 0.5) / scale, (n + 0.5) / scale), halves rounded up,
// clamped into the source. Same channels and
// sample type; null when `size` or the source is empty, the transform cannot
// be inverted, or the buffer cannot be had.
std::unique_ptr<RawImage> resampleForDisplay(const RawImage& source, const QTransform& transform, double scale,
                                             const QSize& size);

// A framework image in `colorSpace` with the first `channels` samples of each
// pixel of `image`: over the image's own memory for 8- and 16-bit samples, a
// 16-bit copy (0..1 to 0..65535, clamped) for floats. Null when `channels`
// exceeds the image's or nothing can be made.
std::unique_ptr<tSRO_ColorImageIF> wrapShotPixels(RawImage& image, tSRO_Signature colorSpace, int channels);

// One value per channel: the mean over the (2 radius + 1)² pixels around
// (x, y), coordinates clamped into the image; 8-bit / 255, 16-bit / 65535,
// floats clamped to 0..1.
QVector<double> averageShotPixels(const RawImage& image, int x, int y, int radius);

#pragma once
// The exposure data of a job's chart shots as the XML text the profile keeps
// in its private 'Exif' tag: one <image> block per shot, each value only when
// the shot carries it.

#include "jobs/ExifInfo.h"

#include <QString>
#include <QVector>

struct ShotExif {
    QString fileName; // written when not empty
    ExifInfo exif;
};

QString exifSummaryXml(const QVector<ShotExif>& shots);

// The forms of the summary's values; "" when the value is absent.
// An exposure time n/d: "n" for d = 1, "%g" of n/d for d above 9999, else "n/d".
QString exposureTimeText(int32_t numerator, int32_t denominator);
// An f-number or focal length: "n" for d = 1, else "%g" of n/d.
QString fNumberText(int32_t numerator, int32_t denominator);
// The time of an APEX shutter-speed value Tv (t = 2^-Tv seconds): "1/n"
// below a quarter second, else seconds with one decimal ("0.5", "2").
QString apexExposureTimeText(int32_t numerator, int32_t denominator);
// The f-number of an APEX aperture value Av (N = 2^(Av/2)) with one decimal
// ("5.6", "11").
QString apexFNumberText(int32_t numerator, int32_t denominator);

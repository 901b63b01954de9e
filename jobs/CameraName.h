#pragma once
// The camera name of a shot, as profile names, film-curve files and DCP
// camera models use it: make and model joined, a few camera families told
// apart by their sensor size, characters that cannot stand in a file name
// replaced, and the makers' spellings brought to the names the raw software
// expects. For DCPs the model names stay as the raw converters know them.

#include <QSize>
#include <QString>

QString normalizeCameraName(const QString& make, const QString& model, const QSize& fullImageSize, bool isDcp);

// Each character no file name may hold on the systems profiles travel to
// (\ / : * ? " < > |) replaced by "_".
QString withFileNameCharacters(QString text);

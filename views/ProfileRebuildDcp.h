#pragma once
// New hue/saturation/value maps patched into the bytes of a DNG camera
// profile. Only ProfileHueSatMapDims and the data of the maps given change;
// every other entry (forward matrices, tone curve, look table, exposure
// offset, map encoding, private data, tags this program does not know) keeps
// its value bytes exactly, in the file's own byte order.
//
// The two maps share one set of dimensions and one encoding. The maps given
// have a linear value axis. A map that is not given stays as it was; when
// its dimensions differ from the new ones it is resampled onto them (hue
// around the circle, saturation and value linearly), and when the file
// declared an sRGB-encoded value axis it is turned onto the linear one and
// the file declares linear encoding, so that the map keeps what it does.
//
// The file written follows the rules of the system's DCP writers: one
// directory at 8, entries in ascending tag order, a next-directory offset of
// 0, values of four bytes or fewer inside their entry, every other value at
// an offset that is a multiple of four.

#include <QByteArray>

#include <vector>

// dims are hue, saturation and value divisions; a map holds three floats per
// point (hue shift in degrees, saturation scale, value scale), value index
// outermost, then hue, saturation innermost. An empty map is "not given".
// False, with `out` untouched, when the bytes are no DCP, an entry cannot be
// read, the dimensions are impossible or a map does not fit them.
bool patchDcpHueSatMaps(const QByteArray& original, const std::vector<int>& dims, const std::vector<float>& map1,
                        const std::vector<float>& map2, QByteArray& out);

#pragma once
// Shot files the image tests write for themselves: TIFFs through libtiff
// (every sample a function of its position), a small CFA DNG for the raw
// converter, ICC profiles through lcms2, and a converter stand-in for the
// failure and timing cases.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace shots {

struct TiffSpec {
    uint32_t width = 8;
    uint32_t height = 6;
    uint16_t samples = 3;
    uint16_t bits = 16;
    uint16_t sampleFormat = 1; // 1 unsigned, 3 float
    uint16_t photometric = 2;
    uint16_t planar = 1;
    uint16_t compression = 1;
    uint16_t predictor = 0;
    uint32_t rowsPerStrip = 2;
    uint16_t extraSamples = 0; // unassociated alpha and the like after the colours
    bool bigEndian = false;
    QByteArray icc;
    std::string make, model;
    std::vector<uint16_t> transferCurve; // one curve of 2^bits entries
    // Sample value as stored (integers truncated to the sample's width).
    std::function<double(uint32_t x, uint32_t y, uint16_t c)> value = [](uint32_t x, uint32_t y, uint16_t c) {
        return double((x * 7 + y * 13 + c * 101) % 256);
    };
};

// Writes `spec` with libtiff; false when libtiff refuses.
bool writeTiff(const QString& path, const TiffSpec& spec);

// An RGGB DNG of 16-bit samples (white level 65535), 64 x 48 unless told:
// R at even x of even rows = rBase + 100 x, G = 3000, B at odd x of odd rows
// = bBase + 100 y (both wrapping at 16 bits).
bool writeCfaDng(const QString& path, int rBase = 2000, int bBase = 1000, uint32_t width = 64, uint32_t height = 48);
// An RGGB DNG of 16-bit samples, `value(x, y)` at every site (which colour a
// site records follows from its place in the pattern: R at even x of even
// rows, B at odd x of odd rows), with the camera's make and model and what
// the camera tells a raw developer about colour.
struct RawColour {
    std::array<float, 3> asShotNeutral{1, 1, 1};
    // XYZ to camera under the calibration illuminants (EXIF light-source
    // codes); a second matrix only with a second illuminant.
    std::array<float, 9> colorMatrix1{1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint16_t illuminant1 = 21;
    std::array<float, 9> colorMatrix2{};
    uint16_t illuminant2 = 0;
};
bool writeCfaDng(const QString& path, uint32_t width, uint32_t height,
                 const std::function<uint16_t(uint32_t x, uint32_t y)>& value, const std::string& make = "TestMake",
                 const std::string& model = "TestModel", const RawColour& colour = {});

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Overwrites the value of a short or long entry in the first directory of a
// little-endian TIFF (the count stays); false when the tag is missing.
bool patchTiffEntry(QByteArray& tiff, uint16_t tag, uint32_t value);

// An sRGB profile from lcms2, with extra raw tags (type header included) and
// an optional private 'cprt' / 'P1MX' pair for the Capture One tests.
struct RawTag {
    uint32_t signature;
    QByteArray data;
};
QByteArray makeProfile(const std::vector<RawTag>& tags = {});
// The 'text' tag type around a text (with its terminating zero).
QByteArray textTag(const QByteArray& text);

// A stand-in "dcraw_emu" first on PATH for as long as it lives. `script` is
// the body of a bash script; "$LOG" names a file it may append to.
class FakeConverter {
public:
    explicit FakeConverter(const QString& script);
    ~FakeConverter();
    QString logPath() const { return dir_.filePath(QStringLiteral("calls.log")); }
    QStringList calls() const; // one line per call: its arguments joined by blanks
private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

// PATH without any raw converter for as long as it lives.
class NoConverterOnPath {
public:
    NoConverterOnPath();
    ~NoConverterOnPath();
private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

// Debug-log messages seen while it lives.
class CapturedMessages {
public:
    CapturedMessages();
    ~CapturedMessages();
    bool contains(const QString& text) const;
    QStringList lines() const;
};

} // namespace shots

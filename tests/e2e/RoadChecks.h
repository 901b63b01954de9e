#pragma once
// What the road checks on the files the program wrote, each with an outside
// reader: the ICC profile through lcms2 (and Argyll's iccdump for version
// 2), the DCP
// through exiftool's validation, the report rendered by headless Chromium.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace road {

// The whole file; empty when it cannot be read.
QByteArray readBytes(const QString& path);
// The big-endian 32-bit number at byte `at` (as an ICC profile holds its numbers).
quint32 bigEndian32(const QByteArray& bytes, int at);

struct IccFacts {
    bool opened = false;
    QByteArray deviceClass; // "scnr" for a camera
    QByteArray colourSpace; // "RGB "
    double version = 0;
    // Lab of device white (relative colorimetric).
    std::array<double, 3> white{};
};
IccFacts readIcc(const QByteArray& bytes);
// Lab of device values (0..1) through the profile, relative colorimetric;
// empty when the profile does not open.
std::vector<std::array<double, 3>> labOf(const QByteArray& bytes, const std::vector<std::array<double, 3>>& device);

// An outside reader's account of a profile file; "" when it read the file
// cleanly, else what it found. Version 2 goes to Argyll's iccdump (exit code
// 0 and no error); later versions are beyond Debian's iccdump and go to
// lcms2 (lcmsProblem).
QString iccProblem(const QString& iccdump, const QString& path);
// lcms2 reading the whole profile: the header's size and tag count agree
// with the file and the directory, every tag lcms2 knows reads without a
// complaint (one of an unknown type is a fault), the others lie within the
// file, the profile ID is the digest of the bytes, and device RGB converts
// to Lab.
QString lcmsProblem(const QByteArray& bytes);

// exiftool -validate: "" when it says OK with no warning, else its output.
// exiftool does not decode arrays of more than 100,000 values unless told
// (-m), and says so in two minor notes: a 60 x 33 x 51 hue/sat map (302,940
// values) gets them for that reason alone. Those two notes pass when the
// validation with the arrays decoded says OK with no warning.
QString exiftoolValidationProblem(const QString& exiftool, const QString& path);

// The page as headless Chromium renders it; a null image when it did not.
QImage renderInChromium(const QString& chromium, const QString& htmlPath, const QString& pngPath);

} // namespace road

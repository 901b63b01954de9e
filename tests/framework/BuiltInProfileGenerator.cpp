#include "BuiltInProfileGenerator.h"

#include "colour/IccSignature.h"
#include "framework/IccProfileId.h"

#include <QVector>

#include <cmath>
#include <vector>

// Big-endian ICC encodings used below: s15Fixed16 (value x 65536),
// u16Fixed16, u8Fixed8 (gamma x 256), dateTime (six u16), tag directory of
// (signature, offset, size) with every tag at a 4-byte boundary; tags with
// equal bytes share one place in the file.

namespace {

QByteArray u16(uint32_t v)
{
    QByteArray out;
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
    return out;
}

QByteArray u32(uint32_t v)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
    return out;
}

int32_t s15(double v)
{
    return int32_t(std::floor(v * 65536.0 + 0.5));
}

QByteArray sig(const char (&s)[5])
{
    return u32(iccSignature(s));
}

QByteArray typeHeader(const char (&type)[5])
{
    return sig(type) + u32(0);
}

QByteArray xyzTag(int32_t x, int32_t y, int32_t z)
{
    return typeHeader("XYZ ") + u32(uint32_t(x)) + u32(uint32_t(y)) + u32(uint32_t(z));
}

QByteArray xyzTag(const double v[3])
{
    return xyzTag(s15(v[0]), s15(v[1]), s15(v[2]));
}

QByteArray textTag(const QByteArray& text)
{
    return typeHeader("text") + text + QByteArray(1, '\0');
}

// Version 2 textDescriptionType: ASCII part, empty Unicode and ScriptCode parts.
QByteArray descTag(const QByteArray& ascii)
{
    return typeHeader("desc") + u32(uint32_t(ascii.size() + 1)) + ascii + QByteArray(1, '\0') + u32(0) + u32(0) +
           u16(0) + QByteArray(1, '\0') + QByteArray(67, '\0');
}

// multiLocalizedUnicodeType with one en-US record.
QByteArray mlucTag(const QString& text)
{
    QByteArray utf16;
    for (QChar c : text)
        utf16 += u16(c.unicode());
    return typeHeader("mluc") + u32(1) + u32(12) + QByteArray("enUS") + u32(uint32_t(utf16.size())) + u32(28) + utf16;
}

QByteArray gammaCurve(int u8Fixed8)
{
    return typeHeader("curv") + u32(1) + u16(uint32_t(u8Fixed8));
}

QByteArray tableCurve(const std::vector<uint16_t>& entries)
{
    QByteArray out = typeHeader("curv") + u32(uint32_t(entries.size()));
    for (uint16_t e : entries)
        out += u16(e);
    return out;
}

QByteArray s15Array(const char (&type)[5], const std::vector<double>& values)
{
    QByteArray out = typeHeader(type);
    for (double v : values)
        out += u32(uint32_t(s15(v)));
    return out;
}

// lut16Type identity of three channels: identity matrix, two-entry curves, 2 x 2 x 2 grid.
QByteArray identityLut16()
{
    QByteArray out = typeHeader("mft2") + QByteArray("\x03\x03\x02\0", 4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out += u32(r == c ? 65536u : 0u);
    out += u16(2) + u16(2);
    for (int ch = 0; ch < 3; ++ch)
        out += u16(0) + u16(65535);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                out += u16(i ? 65535 : 0) + u16(j ? 65535 : 0) + u16(k ? 65535 : 0);
    for (int ch = 0; ch < 3; ++ch)
        out += u16(0) + u16(65535);
    return out;
}

struct Header {
    uint32_t version;
    const char* deviceClass;
    const char* colorSpace;
    const char* pcs;
    int32_t illuminant[3];
};

constexpr int32_t kD50[3] = {63190, 65536, 54061};

uint32_t signatureOf(const char* s)
{
    return iccSignature({s[0], s[1], s[2], s[3], 0});
}

QByteArray assemble(const Header& h, const std::vector<std::pair<const char*, QByteArray>>& tags)
{
    QByteArray header;
    header += u32(0);  // size, patched below
    header += u32(0);  // no preferred CMM
    header += u32(h.version);
    header += u32(signatureOf(h.deviceClass)) + u32(signatureOf(h.colorSpace)) + u32(signatureOf(h.pcs));
    for (uint32_t field : {2020u, 1u, 1u, 0u, 0u, 0u})  // a fixed date keeps the files reproducible
        header += u16(field);
    header += sig("acsp") + u32(0) + u32(0) + u32(0) + u32(0) + u32(0) + u32(0) + u32(0);
    for (int32_t v : h.illuminant)
        header += u32(uint32_t(v));
    header += sig("tSRO") + QByteArray(16, '\0') + QByteArray(28, '\0');

    QByteArray directory = u32(uint32_t(tags.size()));
    QByteArray data;
    const uint32_t dataStart = 128 + 4 + 12 * uint32_t(tags.size());
    QVector<QPair<QByteArray, uint32_t>> placed;
    for (const auto& t : tags) {
        uint32_t offset = 0;
        for (const auto& p : placed)
            if (p.first == t.second)
                offset = p.second;
        if (offset == 0) {
            while (data.size() % 4)
                data += '\0';
            offset = dataStart + uint32_t(data.size());
            data += t.second;
            placed.push_back({t.second, offset});
        }
        directory += u32(signatureOf(t.first)) + u32(offset) + u32(uint32_t(t.second.size()));
    }
    while (data.size() % 4)
        data += '\0';
    QByteArray profile = header + directory + data;
    const QByteArray size = u32(uint32_t(profile.size()));
    profile.replace(0, 4, size);
    if (h.version >= 0x04000000)
        stampIccProfileId(profile);
    return profile;
}

// RGB-to-XYZ matrix (rows X, Y, Z) of primaries and white given as x, y.
void primariesMatrix(const double xy[3][2], const double white[2], double m[3][3])
{
    double p[3][3];
    for (int c = 0; c < 3; ++c) {
        p[0][c] = xy[c][0] / xy[c][1];
        p[1][c] = 1.0;
        p[2][c] = (1.0 - xy[c][0] - xy[c][1]) / xy[c][1];
    }
    const double w[3] = {white[0] / white[1], 1.0, (1.0 - white[0] - white[1]) / white[1]};
    // Solve p x s = w for the channel scales.
    const double det = p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                       p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                       p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
    double s[3];
    for (int c = 0; c < 3; ++c) {
        double q[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                q[r][k] = k == c ? w[r] : p[r][k];
        s[c] = (q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0])) / det;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = p[r][c] * s[c];
}

void multiply(const double a[3][3], const double b[3][3], double out[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
}

void invert(const double m[3][3], double out[3][3])
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
}

// Bradford adaptation from a white (XYZ, Y = 1) to D50.
void bradfordToD50(const double white[3], double out[3][3])
{
    static const double b[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    static const double d50[3] = {0.9642, 1.0, 0.8249};
    double bInverse[3][3];
    invert(b, bInverse);
    double source[3], target[3];
    for (int r = 0; r < 3; ++r) {
        source[r] = b[r][0] * white[0] + b[r][1] * white[1] + b[r][2] * white[2];
        target[r] = b[r][0] * d50[0] + b[r][1] * d50[1] + b[r][2] * d50[2];
    }
    double scale[3][3] = {};
    for (int r = 0; r < 3; ++r)
        scale[r][r] = target[r] / source[r];
    double t[3][3];
    multiply(scale, b, t);
    multiply(bInverse, t, out);
}

const QByteArray kCopyright = "No copyright, use freely";

QByteArray genericProfile(const char* space, const char* description)
{
    const QByteArray lut = identityLut16();
    return assemble({0x02200000, "spac", space, space, {kD50[0], kD50[1], kD50[2]}},
                    {{"desc", descTag(description)},
                     {"cprt", textTag(kCopyright)},
                     {"wtpt", xyzTag(s15(0.964188), s15(1.0), s15(0.824890))},
                     {"A2B0", lut},
                     {"B2A0", lut}});
}

QByteArray adobeRGB()
{
    const QByteArray trc = gammaCurve(563);
    return assemble({0x02100000, "mntr", "RGB ", "XYZ ", {kD50[0], kD50[1], kD50[2]}},
                    {{"desc", descTag("Adobe RGB (1998)")},
                     {"cprt", textTag(kCopyright)},
                     {"wtpt", xyzTag(s15(0.950455), s15(1.0), s15(1.089050))},
                     {"bkpt", xyzTag(0, 0, 0)},
                     {"rXYZ", xyzTag(s15(0.609741), s15(0.311111), s15(0.019470))},
                     {"gXYZ", xyzTag(s15(0.205276), s15(0.625671), s15(0.060867))},
                     {"bXYZ", xyzTag(s15(0.149185), s15(0.063217), s15(0.744568))},
                     {"rTRC", trc},
                     {"gTRC", trc},
                     {"bTRC", trc}});
}

QByteArray sRGB()
{
    std::vector<uint16_t> entries(1024);
    for (size_t i = 0; i < entries.size(); ++i) {
        const double x = double(i) / 1023.0;
        const double y = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        entries[i] = uint16_t(std::floor(65535.0 * y + 0.5));
    }
    const QByteArray trc = tableCurve(entries);
    // Viewing conditions of IEC 61966-2.1: illuminant and surround XYZ, illuminant type D50.
    const QByteArray view = typeHeader("view") + u32(uint32_t(s15(19.6445))) + u32(uint32_t(s15(20.3718))) +
                            u32(uint32_t(s15(16.8089))) + u32(uint32_t(s15(3.92889))) + u32(uint32_t(s15(4.07439))) +
                            u32(uint32_t(s15(3.36179))) + u32(1);
    // Measurement: 1931 observer, black backing, unknown geometry, flare 0, D65.
    const QByteArray meas = typeHeader("meas") + u32(1) + u32(0) + u32(0) + u32(0) + u32(0) + u32(0) + u32(2);
    return assemble({0x02100000, "mntr", "RGB ", "XYZ ", {kD50[0], kD50[1], kD50[2]}},
                    {{"desc", descTag("sRGB IEC61966-2.1")},
                     {"cprt", textTag(kCopyright)},
                     {"wtpt", xyzTag(s15(0.950455), s15(1.0), s15(1.089050))},
                     {"rXYZ", xyzTag(s15(0.436066), s15(0.222488), s15(0.013916))},
                     {"gXYZ", xyzTag(s15(0.385147), s15(0.716873), s15(0.097076))},
                     {"bXYZ", xyzTag(s15(0.143066), s15(0.060608), s15(0.714096))},
                     {"lumi", xyzTag(s15(76.036), s15(80.0), s15(87.125))},
                     {"view", view},
                     {"meas", meas},
                     {"tech", typeHeader("sig ") + sig("CRT ")},
                     {"rTRC", trc},
                     {"gTRC", trc},
                     {"bTRC", trc}});
}

QByteArray orvalRGB()
{
    // Lightness-linear curve: entry i has L* = 100 x i / 699.
    std::vector<uint16_t> entries(700);
    for (size_t i = 0; i < entries.size(); ++i) {
        const double lightness = 100.0 * double(i) / 699.0;
        const double y = lightness > 8.0 ? std::pow((lightness + 16.0) / 116.0, 3.0) : lightness / 903.2962962962963;
        entries[i] = uint16_t(std::floor(65535.0 * y + 0.5));
    }
    const QByteArray trc = tableCurve(entries);
    // The header illuminant's Z of 54059 is the program's own, kept as it always was.
    return assemble({0x02100000, "mntr", "RGB ", "XYZ ", {63190, 65536, 54059}},
                    {{"desc", descTag("OrvalRGB")},
                     {"cprt", textTag("Copyright Tessaro")},
                     {"wtpt", xyzTag(63190, 65536, 54061)},
                     {"rXYZ", xyzTag(52276, 18877, 0)},
                     {"gXYZ", xyzTag(8860, 46654, 0)},
                     {"bXYZ", xyzTag(2054, 6, 54061)},
                     {"rTRC", trc},
                     {"gTRC", trc},
                     {"bTRC", trc}});
}

QByteArray p3DCI()
{
    const double primaries[3][2] = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
    const double white[2] = {0.314, 0.351};
    double rgbToXYZ[3][3];
    primariesMatrix(primaries, white, rgbToXYZ);
    const double whiteXYZ[3] = {white[0] / white[1], 1.0, (1.0 - white[0] - white[1]) / white[1]};
    double chad[3][3], adapted[3][3];
    bradfordToD50(whiteXYZ, chad);
    multiply(chad, rgbToXYZ, adapted);
    const double red[3] = {adapted[0][0], adapted[1][0], adapted[2][0]};
    const double green[3] = {adapted[0][1], adapted[1][1], adapted[2][1]};
    const double blue[3] = {adapted[0][2], adapted[1][2], adapted[2][2]};
    const QByteArray trc = typeHeader("para") + u16(0) + u16(0) + u32(uint32_t(s15(2.6)));
    QByteArray chrm = typeHeader("chrm") + u16(3) + u16(0);
    for (const auto& p : primaries)
        chrm += u32(uint32_t(s15(p[0]))) + u32(uint32_t(s15(p[1])));
    return assemble({0x04300000, "mntr", "RGB ", "XYZ ", {kD50[0], kD50[1], kD50[2]}},
                    {{"desc", mlucTag("P3DCI")},
                     {"cprt", mlucTag(QString::fromLatin1(kCopyright))},
                     {"wtpt", xyzTag(kD50[0], kD50[1], kD50[2])},
                     {"chad", s15Array("sf32", {chad[0][0], chad[0][1], chad[0][2], chad[1][0], chad[1][1], chad[1][2],
                                                chad[2][0], chad[2][1], chad[2][2]})},
                     {"rXYZ", xyzTag(red)},
                     {"gXYZ", xyzTag(green)},
                     {"bXYZ", xyzTag(blue)},
                     {"rTRC", trc},
                     {"gTRC", trc},
                     {"bTRC", trc},
                     {"chrm", chrm}});
}

} // namespace

QByteArray generateBuiltInProfile(int type)
{
    switch (type) {
    case 0: return genericProfile("Lab ", "Generic Lab Profile");
    case 1: return genericProfile("XYZ ", "Generic XYZ Profile");
    case 2: return adobeRGB();
    case 3: return sRGB();
    case 4: return orvalRGB();
    case 5: return p3DCI();
    default: return QByteArray();
    }
}

QString builtInProfileFileName(int type)
{
    static const char* const names[] = {"Generic Lab Profile.icc", "Generic XYZ Profile.icc", "AdobeRGB1998.icc",
                                        "sRGB Profile.icc",        "OrvalRGB.icc",            "P3DCI.icc"};
    return type >= 0 && type < 6 ? QString::fromLatin1(names[type]) : QString();
}

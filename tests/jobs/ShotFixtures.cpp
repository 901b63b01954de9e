#include "ShotFixtures.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <lcms2.h>
#include <tiffio.h>

namespace shots {

bool writeTiff(const QString& path, const TiffSpec& spec)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), spec.bigEndian ? "wb" : "wl");
    if (!t)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, spec.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, spec.sampleFormat);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, spec.planar);
    TIFFSetField(t, TIFFTAG_COMPRESSION, spec.compression);
    if (spec.predictor)
        TIFFSetField(t, TIFFTAG_PREDICTOR, spec.predictor);
    if (spec.compression == COMPRESSION_JPEG) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 95);
        if (spec.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip);
    if (spec.extraSamples) {
        std::vector<uint16_t> kinds(spec.extraSamples, EXTRASAMPLE_UNASSALPHA);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, spec.extraSamples, kinds.data());
    }
    if (!spec.icc.isEmpty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(spec.icc.size()), spec.icc.constData());
    if (!spec.make.empty())
        TIFFSetField(t, TIFFTAG_MAKE, spec.make.c_str());
    if (!spec.model.empty())
        TIFFSetField(t, TIFFTAG_MODEL, spec.model.c_str());
    if (!spec.transferCurve.empty())
        TIFFSetField(t, TIFFTAG_TRANSFERFUNCTION, spec.transferCurve.data(), spec.transferCurve.data(),
                     spec.transferCurve.data());

    const bool contiguous = spec.planar == PLANARCONFIG_CONTIG;
    const uint16_t perRow = contiguous ? spec.samples : 1;
    const int planes = contiguous ? 1 : spec.samples;
    const size_t bytes = spec.bits / 8;
    std::vector<uint8_t> row(size_t(spec.width) * perRow * bytes);
    bool ok = true;
    for (int plane = 0; plane < planes && ok; ++plane) {
        for (uint32_t y = 0; y < spec.height && ok; ++y) {
            for (uint32_t x = 0; x < spec.width; ++x) {
                for (uint16_t s = 0; s < perRow; ++s) {
                    const uint16_t c = contiguous ? s : uint16_t(plane);
                    const double v = spec.value(x, y, c);
                    uint8_t* at = row.data() + (size_t(x) * perRow + s) * bytes;
                    if (spec.sampleFormat == SAMPLEFORMAT_IEEEFP) {
                        const float f = float(v);
                        std::memcpy(at, &f, 4);
                    } else if (bytes == 1) {
                        *at = uint8_t(v);
                    } else if (bytes == 2) {
                        const uint16_t w = uint16_t(v);
                        std::memcpy(at, &w, 2);
                    } else {
                        const uint32_t w = uint32_t(v);
                        std::memcpy(at, &w, 4);
                    }
                }
            }
            ok = TIFFWriteScanline(t, row.data(), y, uint16_t(plane)) == 1;
        }
    }
    TIFFClose(t);
    return ok;
}

bool writeCfaDng(const QString& path, int rBase, int bBase, uint32_t width, uint32_t height)
{
    return writeCfaDng(path, width, height, [=](uint32_t x, uint32_t y) {
        const bool evenRow = y % 2 == 0, evenColumn = x % 2 == 0;
        return evenRow && evenColumn     ? uint16_t(rBase + 100 * int(x))
               : !evenRow && !evenColumn ? uint16_t(bBase + 100 * int(y))
                                         : uint16_t(3000);
    });
}

bool writeCfaDng(const QString& path, uint32_t width, uint32_t height,
                 const std::function<uint16_t(uint32_t x, uint32_t y)>& value, const std::string& make,
                 const std::string& model, const RawColour& colour)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return false;
    const uint32_t w = width, h = height;
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::min<uint32_t>(h, 64));
    TIFFSetField(t, TIFFTAG_MAKE, make.c_str());
    TIFFSetField(t, TIFFTAG_MODEL, model.c_str());
    uint16_t dims[2] = {2, 2};
    TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, dims);
    uint8_t pattern[4] = {0, 1, 1, 2}; // R G / G B
    TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, pattern);
    uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(t, TIFFTAG_DNGVERSION, version);
    const std::string unique = make + " " + model;
    TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, unique.c_str());
    std::array<float, 9> matrix = colour.colorMatrix1;
    TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, matrix.data());
    TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, colour.illuminant1);
    if (colour.illuminant2 != 0) {
        matrix = colour.colorMatrix2;
        TIFFSetField(t, TIFFTAG_COLORMATRIX2, 9, matrix.data());
        TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT2, colour.illuminant2);
    }
    uint32_t white = 65535;
    TIFFSetField(t, TIFFTAG_WHITELEVEL, 1, &white);
    std::array<float, 3> neutral = colour.asShotNeutral;
    TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral.data());
    std::vector<uint16_t> row(w);
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; ++y) {
        for (uint32_t x = 0; x < w; ++x)
            row[x] = value(x, y);
        ok = TIFFWriteScanline(t, row.data(), y, 0) == 1;
    }
    TIFFClose(t);
    return ok;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool patchTiffEntry(QByteArray& tiff, uint16_t tag, uint32_t value)
{
    const auto u16 = [&](int at) { return uint16_t(uint8_t(tiff[at]) | uint8_t(tiff[at + 1]) << 8); };
    const auto u32 = [&](int at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    if (tiff.size() < 8 || !tiff.startsWith("II"))
        return false;
    const int ifd = int(u32(4));
    const int count = u16(ifd);
    for (int i = 0; i < count; ++i) {
        const int e = ifd + 2 + 12 * i;
        if (u16(e) != tag)
            continue;
        const uint16_t type = u16(e + 2);
        if (type == 3) {
            tiff[e + 8] = char(value & 0xFF);
            tiff[e + 9] = char(value >> 8 & 0xFF);
        } else {
            for (int k = 0; k < 4; ++k)
                tiff[e + 8 + k] = char(value >> (8 * k) & 0xFF);
        }
        return true;
    }
    return false;
}

QByteArray textTag(const QByteArray& text)
{
    QByteArray tag("text\0\0\0\0", 8);
    tag += text;
    tag += '\0';
    return tag;
}

QByteArray makeProfile(const std::vector<RawTag>& tags)
{
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    for (const RawTag& t : tags) {
        // A raw tag over one lcms2 holds decoded would be freed as the decoded kind.
        if (cmsIsTag(p, cmsTagSignature(t.signature)))
            cmsWriteTag(p, cmsTagSignature(t.signature), nullptr);
        cmsWriteRawTag(p, cmsTagSignature(t.signature), t.data.constData(), cmsUInt32Number(t.data.size()));
    }
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

FakeConverter::FakeConverter(const QString& script) : oldPath_(qgetenv("PATH"))
{
    const QString program = dir_.filePath(QStringLiteral("dcraw_emu"));
    const QByteArray body = "#!/bin/bash\nLOG=" + QFile::encodeName(logPath()) + "\necho \"$*\" >> \"$LOG\"\n"
                            + script.toUtf8() + "\n";
    writeFile(program, body);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + oldPath_);
}

FakeConverter::~FakeConverter()
{
    qputenv("PATH", oldPath_);
}

QStringList FakeConverter::calls() const
{
    return QString::fromUtf8(readFile(logPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

NoConverterOnPath::NoConverterOnPath() : oldPath_(qgetenv("PATH"))
{
    qputenv("PATH", QFile::encodeName(dir_.path()));
}

NoConverterOnPath::~NoConverterOnPath()
{
    qputenv("PATH", oldPath_);
}

namespace {
QMutex g_messagesMutex;
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&g_messagesMutex);
    g_messages << text;
}
} // namespace

CapturedMessages::CapturedMessages()
{
    QMutexLocker lock(&g_messagesMutex);
    g_messages.clear();
    g_previous = qInstallMessageHandler(captureMessage);
}

CapturedMessages::~CapturedMessages()
{
    qInstallMessageHandler(g_previous);
}

bool CapturedMessages::contains(const QString& text) const
{
    QMutexLocker lock(&g_messagesMutex);
    for (const QString& line : g_messages)
        if (line.contains(text))
            return true;
    return false;
}

QStringList CapturedMessages::lines() const
{
    QMutexLocker lock(&g_messagesMutex);
    return g_messages;
}

} // namespace shots

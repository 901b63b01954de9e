// The engine's two data files of a profiling run: device values (".pix") and
// reference colours (".cie"), one line per patch, written target by target.
// Numbers are written in the C locale's form whatever the user's locale is.

#include "charts/Illuminant.h"
#include "charts/Target.h"
#include "colour/CNumbers.h"
#include "framework/tSRO_BezierLut.h"
#include "framework/tSRO_Spline1.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The count placeholder is six characters wide; the count is written into it.
constexpr const char* kCountPlaceholder = "######";
constexpr int64_t kLargestCount = 999999;

File openFile(const QString& path, const char* mode)
{
    return File(std::fopen(QFile::encodeName(path).constData(), mode));
}

// "%<width>.<decimals>f" in the C locale; a value that is not a number is
// written as 0, so no NaN reaches the engine.
std::string fixed(double value, int decimals, size_t width = 6)
{
    std::string s = formatFixed(std::isfinite(value) ? value : 0.0, decimals);
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}

std::string counted(int64_t n)
{
    std::string s = formatInteger(n);
    if (s.size() < 6)
        s.insert(0, 6 - s.size(), ' ');
    return s;
}

bool put(std::FILE* f, const std::string& s)
{
    return std::fwrite(s.data(), 1, s.size(), f) == s.size();
}

QString illuminantName(int32_t code, const QString& customPath)
{
    static const char* const names[] = {
        "CIE_D50", "CIE_A", "CIE_D65", "CIE_F1", "CIE_F2", "CIE_F3", "CIE_F4", "CIE_F5", "CIE_F6",
        "CIE_F7", "CIE_F8", "CIE_F9", "CIE_F10", "CIE_F11", "CIE_F12", "CIE_E", "CIE_D55", "CIE_D75",
        "CIE_B", "CIE_C", "CIE_FL3_1", "CIE_FL3_2", "CIE_FL3_3", "CIE_FL3_4", "CIE_FL3_5", "CIE_FL3_6",
        "CIE_FL3_7", "CIE_FL3_8", "CIE_FL3_9", "CIE_FL3_10", "CIE_FL3_11", "CIE_FL3_12", "CIE_FL3_13",
        "CIE_FL3_14", "CIE_FL3_15", "CIE_HP1", "CIE_HP2", "CIE_HP3", "CIE_HP4", "CIE_HP5"};
    if (code >= 1 && code <= 40)
        return QLatin1String(names[code - 1]);
    const QFileInfo info(customPath);
    if (customPath.isEmpty() || !info.exists()) {
        qDebug("failed to set illuminant: '%s'", customPath.toLatin1().constData());
        return QString();
    }
    // The name stands between quotes in the header: quotes and control
    // characters of a file name would break it.
    QString name;
    for (const QChar c : info.completeBaseName()) {
        if (c != QLatin1Char('"') && c.unicode() >= 0x20 && c.unicode() != 0x7F)
            name += c;
    }
    return name;
}

std::string deviceHeader(int channels)
{
    std::string h = "IS12642\n";
    h += "DESCRIPTOR\t\"Tessaro ombrel\"\n";
    h += "MATERIAL\t\"Tessaro ombrel\"\n";
    h += "MANUFACTURER\t\"Tessaro ombrel\"\n";
    h += "CREATED\t\"xxx\"\n";
    h += "PROD_DATE\t\"xxx\"\n";
    h += "SERIAL\t\"Tessaro ombrel\"\n";
    h += "KEYWORD\t\"CONTROL\"\n";
    h += "NUMBER_OF_FIELDS\t" + formatInteger(channels + 2) + "\n";
    h += "BEGIN_DATA_FORMAT\n";
    h += "SAMPLE_ID\tCONTROL";
    static const char* const rgb[] = {"RGB_R", "RGB_G", "RGB_B"};
    for (int k = 0; k < channels; ++k)
        h += std::string("\t") + (k < 3 ? rgb[k] : "MCLR_" + formatInteger(k + 1));
    h += "\n";
    h += "END_DATA_FORMAT\n";
    h += "NUMBER_OF_SETS\t";
    return h;
}

std::string referenceHeader(const QString& illuminant, int32_t observer, int spectralCount, int start, int step)
{
    std::string h = "IS12642\n";
    h += "DESCRIPTOR\t\"Tessaro ombrel\"\n";
    h += "MATERIAL\t\"Tessaro ombrel\"\n";
    h += "MANUFACTURER\t\"Tessaro ombrel\"\n";
    h += "ILLUMINANT\t\"" + illuminant.toStdString() + "\"\n";
    h += std::string("OBSERVER\t\"") + (observer == CIEColorimetry::observerTenDegree ? "10" : "2") + "\"\n";
    h += "CREATED\t\"xxx\"\n";
    h += "PROD_DATE\t\"xxx\"\n";
    h += "SERIAL\t\"Tessaro ombrel\"\n";
    h += "NUMBER_OF_FIELDS\t" + formatInteger(spectralCount + 5) + "\n";
    h += "BEGIN_DATA_FORMAT\n";
    if (spectralCount == 0) {
        h += "SAMPLE_ID\tCONTROL\tLAB_L\tLAB_A\tLAB_B\n";
    } else {
        h += "SAMPLE_ID\tCONTROL\tLAB_L\tLAB_A\tLAB_B\t";
        for (int i = 0; i < spectralCount; ++i)
            h += "R_" + formatInteger(start + i * step) + "\t";
        h += "\n";
    }
    h += "END_DATA_FORMAT\n";
    h += "NUMBER_OF_SETS\t";
    return h;
}

// Writes the header and the placeholder of the set count; the offset of the
// placeholder goes to `offset`.
bool writeHeader(std::FILE* f, const std::string& header, int64_t& offset)
{
    if (!put(f, header))
        return false;
    const long at = std::ftell(f);
    if (at < 0)
        return false;
    offset = at;
    return put(f, std::string(kCountPlaceholder) + "\nBEGIN_DATA\n");
}

bool writeCount(const QString& path, int64_t offset, int64_t count)
{
    File f = openFile(path, "r+b");
    if (!f || std::fseek(f.get(), long(offset), SEEK_SET) != 0)
        return false;
    if (!put(f.get(), counted(count)))
        return false;
    return std::fflush(f.get()) == 0;
}

} // namespace

int Target::writeMeasurementFiles(const QString& referencePath, const QString& devicePath, bool first, bool last,
                                  int64_t& setCounter, int64_t& referenceCountOffset, int64_t& deviceCountOffset,
                                  int32_t observer, int32_t illuminantCode, const QString& customIlluminantPath,
                                  int32_t& badValues, bool useChannelFactors, tSRO_BezierLut* curve,
                                  tSRO_Spline1* spline, double gamma, double targetMaximum, bool labOnly)
{
    // Patches in chart order: rows in order, columns fastest. A layout larger
    // than the definition would reach patches that do not exist.
    const int64_t positions = int64_t(std::max(rows_, 0)) * std::max(columns_, 0);
    if (positions > int64_t(patches_.size())) {
        qDebug("writeMeasurementFiles: %d x %d positions but %d patches", rows_, columns_, patchCount());
        return 0;
    }
    std::vector<Patch*> ordered;
    for (int32_t row = 0; row < rows_; ++row) {
        for (int32_t column = 0; column < columns_; ++column)
            ordered.push_back(patchAt(column, row));
    }

    // The spectral grid of the reference file.
    int spectralCount = 0;
    int32_t spectralStart = 0;
    int32_t spectralEnd = 0;
    int32_t spectralStep = 0;
    if (!labOnly) {
        for (const Patch* p : ordered) {
            if (!p->hasSpectrum())
                continue;
            spectralStart = p->spectrumStart();
            spectralEnd = p->spectrumEnd();
            spectralStep = p->spectrumStep();
            if (spectralStep > 0)
                spectralCount = (spectralEnd - spectralStart) / spectralStep + 1;
            break;
        }
    }

    auto illuminantCalc = std::make_shared<CIEColorimetry>(1, CIEColorimetry::observerTwoDegree);
    CIEColorimetry d50(1, CIEColorimetry::observerTwoDegree);
    if (spectralCount > 0) {
        illuminantCalc->setRange(spectralStart, spectralEnd, spectralStep);
        d50.setRange(spectralStart, spectralEnd, spectralStep);
    }
    illuminantCalc->setObserver(observer);
    d50.setObserver(observer);

    const QString illuminant = illuminantName(illuminantCode, customIlluminantPath);
    if (illuminantCode != 0) {
        illuminantCalc->setIlluminant(illuminantCode);
    } else if (!customIlluminantPath.isEmpty()) {
        std::unique_ptr<Illuminant> light = createIlluminant();
        QString message;
        if (light->loadFromFile(customIlluminantPath, message) == Illuminant::loadOk && light->start() != 0 &&
            light->end() != 0 && light->step() > 0) {
            const std::vector<double>& values = light->values();
            std::vector<float> samples(values.begin(), values.end());
            const Spectrum spectrum(samples.data(), uint32_t(samples.size()), light->start(), light->step());
            illuminantCalc->widenRange(light->start(), light->end(), light->step());
            illuminantCalc->setCustomIlluminant(spectrum);
        }
    }
    const SharedColorimetry lightCalc = illuminantCalc;

    // The brightest white-frame value and its channel.
    double whiteMax[3] = {0, 0, 0};
    for (const auto& p : patches_) {
        for (uint32_t k = 0; k < 3 && k < p->channelCount(); ++k) {
            const double v = p->whiteValue(k) / 257.0;
            if (v > 0 && v > whiteMax[k])
                whiteMax[k] = v;
        }
    }
    double W = 0;
    uint32_t w = 0;
    for (uint32_t k = 0; k < 3; ++k) {
        if (whiteMax[k] > W) {
            W = whiteMax[k];
            w = k;
        }
    }

    File reference;
    File device;
    if (first) {
        reference = openFile(referencePath, "wb");
        device = openFile(devicePath, "wb");
        if (!reference || !device)
            return 0;
        const Patch* sampled = nullptr;
        for (const Patch* p : ordered) {
            if (p->channelCount() != 0) {
                sampled = p;
                break;
            }
        }
        if (!sampled)
            return 0;
        const int channels = sampled->channelCount() == 1 ? 3 : int(sampled->channelCount());
        const int headerSpectra = spectralCount > 0 ? spectralCount : 0;
        if (!writeHeader(device.get(), deviceHeader(channels), deviceCountOffset) ||
            !writeHeader(reference.get(),
                         referenceHeader(illuminant, observer, headerSpectra, spectralStart, spectralStep),
                         referenceCountOffset))
            return 0;
        setCounter = 0;
    } else {
        reference = openFile(referencePath, "ab");
        device = openFile(devicePath, "ab");
        if (!reference || !device)
            return 0;
    }

    // This target's channels and the processing of one device value after
    // the white-frame correction: channel factors, then curve, spline or gamma.
    const Patch* firstSampled = nullptr;
    for (const auto& p : patches_) {
        if (p->channelCount() != 0) {
            firstSampled = p.get();
            break;
        }
    }
    const uint32_t channels = !firstSampled ? 0 : firstSampled->channelCount() == 1 ? 3 : firstSampled->channelCount();
    auto correct = [&](double v, uint32_t ch, uint32_t patchChannels) {
        if (useChannelFactors && hasValidChannelFactors(patchChannels))
            v = std::min(std::max(channelFactor(ch) * v, 0.0), 255.0);
        if (curve)
            v = curve->getValue(v / 255.0) * 255.0;
        else if (spline)
            v = spline->getValue(v / 255.0, 1.0) * 255.0;
        else if (gamma != 0.0 && gamma != 1.0)
            v = std::pow(std::max(v, 0.0) / 255.0, 1.0 / gamma) * 255.0;
        return v;
    };
    double J = 0;
    if (firstSampled) {
        const uint32_t n = firstSampled->channelCount();
        for (uint32_t k = 0; k < channels; ++k) {
            double maximum = 0;
            for (const auto& p : patches_) {
                if (p->channelCount() == 0)
                    continue;
                const uint32_t ch = p->channelCount() == 1 ? 0 : k;
                const double v = p->chartValue(ch) / 257.0;
                if (v > maximum)
                    maximum = v;
            }
            J = std::max(J, correct(maximum, n == 1 ? 0 : k, n));
        }
    }

    int nanCount = 0;
    int positiveCount = 0;
    bool written = true;
    for (Patch* p : ordered) {
        QString control = p->control();
        if (!first && p->primary() != 0)
            control = QStringLiteral("N");
        // An empty code would leave an empty field, which no CGATS reader
        // can tell from the separator around it.
        if (control.isEmpty())
            control = QStringLiteral("N");
        const std::string prefix = formatInteger(setCounter) + "\t" + control.toStdString() + "\t";

        std::string line = prefix;
        const uint32_t patchChannels = p->channelCount();
        if (patchChannels != 0) {
            for (uint32_t k = 0; k < channels; ++k) {
                const uint32_t ch = patchChannels == 1 ? 0 : k;
                const double raw = p->chartValue(ch);
                if (std::isnan(raw))
                    ++nanCount;
                else if (raw > 0)
                    ++positiveCount;
                double v = raw / 257.0;
                const double white = p->whiteValue(w) / 257.0;
                if (W > 0 && white > 0)
                    v *= W / white;
                v = correct(v, ch, patchChannels);
                if (targetMaximum != 0 && J > 0)
                    v = v * targetMaximum / J;
                line += fixed(v, 2) + "\t";
            }
        }
        line += "\n";
        written = written && put(device.get(), line);

        const bool ignored = control == QLatin1String("I");
        p->setColorimetry(lightCalc);
        const float xyz[3] = {float(p->referenceXYZ(0)), float(p->referenceXYZ(1)), float(p->referenceXYZ(2))};
        float lab[3] = {0, 0, 0};
        d50.xyzToLab(xyz, lab);
        line = prefix;
        for (float c : lab)
            line += fixed(ignored ? 0.0 : double(c), 2) + "\t";
        const CIEColor* color = p->color();
        for (int i = 0; i < spectralCount; ++i) {
            const double v = ignored || !color || !color->spectrum() ? 0.0 : color->spectrumValue(i);
            line += fixed(v, 4) + "\t";
        }
        line += "\n";
        written = written && put(reference.get(), line);
        p->setColorimetry(nullptr);

        ++setCounter;
    }

    badValues = nanCount > 0 || positiveCount == 0 ? 1 : 0;
    if (badValues)
        qDebug("found NaN: %d, pixel values != 0: %d", nanCount, positiveCount);

    if (last) {
        written = written && put(device.get(), "END_DATA\n") && put(reference.get(), "END_DATA\n");
    }
    const bool closed = std::fclose(device.release()) == 0 && std::fclose(reference.release()) == 0;
    if (!written || !closed)
        return 0;
    if (setCounter > kLargestCount) {
        qDebug("writeMeasurementFiles: %lld sets do not fit the set count", static_cast<long long>(setCounter));
        return 0;
    }
    if (!writeCount(referencePath, referenceCountOffset, setCounter) ||
        !writeCount(devicePath, deviceCountOffset, setCounter))
        return 0;
    return 1;
}

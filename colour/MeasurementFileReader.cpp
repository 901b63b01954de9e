#include "colour/MeasurementFileReader.h"

#include "colour/AtomicFile.h"
#include "colour/CNumbers.h"
#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"
#include "colour/SpectralWeighting.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kMaxFields = 120;
constexpr int kMaxMatchedKeywords = 119;
constexpr size_t kMaxNameLength = 63;
// A data token is read from at most this many characters of the rest of its line.
constexpr size_t kTokenWindow = 100;
// Measurement files are text tables; anything larger is not one.
constexpr size_t kMaxFileBytes = size_t(512) << 20;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

bool beginsWith(const char* p, const char* end, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return size_t(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

bool startsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Bounded copy into a fixed text field, always terminated.
void copyField(char* dst, size_t capacity, const std::string& src)
{
    const size_t n = std::min(src.size(), capacity - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

bool readFile(const char* path, std::string& content)
{
    return path && *path && readWholeFile(path, content, kMaxFileBytes);
}

bool hasCiexSuffix(const char* path)
{
    const size_t n = std::strlen(path);
    if (n <= 5)
        return false;
    static const char kSuffix[] = ".CIEX";
    for (size_t i = 0; i < 5; ++i) {
        char c = path[n - 5 + i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != kSuffix[i])
            return false;
    }
    return true;
}

// Wavelengths further from 0 than this are no wavelengths; within it, the
// differences and steps of a spectral range cannot overflow.
constexpr long long kMaxWavelength = 1000000;

// The whole number at the start of `text` as "%d" reads it (an optional sign,
// then digits); false when there is none or it lies beyond kMaxWavelength.
bool wavelengthPrefix(const char* text, int& nm)
{
    if (*text == '+' && text[1] != '-')
        ++text;
    long long v = 0;
    const char* end = text + std::strlen(text);
    const auto res = std::from_chars(text, end, v);
    if (res.ec != std::errc() || res.ptr == text || v < -kMaxWavelength || v > kMaxWavelength)
        return false;
    nm = int(v);
    return true;
}

// Wavelength of a spectral column name; false when the name is not one.
bool spectralWavelength(const std::string& name, int& nm)
{
    const char* s = name.c_str();
    const bool spectral = prefixEquals(s, "R_") || prefixEquals(s, "nm") || startsWith(name, "SPECTRAL_NM_") ||
                          startsWith(name, "SPECTRAL_NM") || startsWith(name, "NM_") || startsWith(name, "SPECTRAL_");
    if (!spectral)
        return false;
    for (const char* prefix : {"R_", "SPECTRAL_NM_", "SPECTRAL_NM", "NM_", "SPECTRAL_", "nm"})
        if (startsWith(name, prefix) && wavelengthPrefix(s + std::strlen(prefix), nm))
            return true;
    return false;
}

// A number of a data token as the set stores it: a float. Values that are no
// numbers (nan, inf) or lie beyond a float's range count as no number.
bool storableNumber(const std::string& token, float& value)
{
    double v = 0;
    if (parseDoublePrefix(token, v) == 0 || !std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
        return false;
    value = float(v);
    return true;
}

// One line of the buffer: [begin, end), end at its first CR or LF.
struct Line {
    const char* begin;
    const char* end;
    bool startsWith(const char* prefix) const { return beginsWith(begin, end, prefix); }
};

// What the header lines declare.
struct Header {
    std::vector<std::string> keywords{"SAMPLE_NAME"};
    std::vector<std::string> fields;
    int spectralCount = 0;
    int spectralMin = 10000;
    int spectralMax = 0;
    bool spectrumBlock = false;
    float spectrumStart = 0, spectrumEnd = 0, spectrumInc = 0;
    int extraKeywords = 0;
};

std::string cutName(const char* b, const char* e)
{
    return std::string(b, std::min<size_t>(size_t(e - b), kMaxNameLength));
}

// Walks the lines of the buffer with the header and data-block rules, handing
// every data line to `onData`. The header is filled only when `header` is given;
// both passes move over the lines alike.
template <typename OnData>
void walkLines(const std::string& text, Header* header, OnData onData)
{
    const char* p = text.data();
    size_t remaining = text.size();
    bool inData = false;
    bool done = remaining == 0;
    const auto lineAt = [&text](const char* b) {
        const char* e = b;
        const char* end = text.data() + text.size();
        while (e < end && !isLineEnd(*e))
            ++e;
        return Line{b, e};
    };
    const auto advance = [&]() { done = skipLine(p, remaining); };
    while (!done) {
        Line line = lineAt(p);
        if (!inData) {
            if (line.startsWith("BEGIN_DATA_FORMAT")) {
                // Tokens across lines up to END_DATA_FORMAT are the field list.
                const char* end = text.data() + text.size();
                const char* q = line.begin + std::strlen("BEGIN_DATA_FORMAT");
                if (header) {
                    header->fields.clear();
                    header->spectralCount = 0;
                    header->spectralMin = 10000;
                    header->spectralMax = 0;
                }
                while (true) {
                    while (q < end && (isBlank(*q) || isLineEnd(*q)))
                        ++q;
                    if (q >= end)
                        break;
                    const char* t = q;
                    while (q < end && !isBlank(*q) && !isLineEnd(*q))
                        ++q;
                    if (size_t(q - t) == 15 && std::memcmp(t, "END_DATA_FORMAT", 15) == 0)
                        break;
                    if (header && header->fields.size() < size_t(kMaxFields)) {
                        header->fields.push_back(cutName(t, q));
                        int nm = 0;
                        if (spectralWavelength(header->fields.back(), nm)) {
                            ++header->spectralCount;
                            header->spectralMin = std::min(header->spectralMin, nm);
                            header->spectralMax = std::max(header->spectralMax, nm);
                        }
                    }
                }
                // Continue on the END_DATA_FORMAT line (or at the end of the text).
                p = q;
                remaining = size_t(end - q);
                if (remaining == 0)
                    break;
                line = lineAt(p);
            } else if (line.startsWith("BEGIN_SPECTRUM")) {
                float* targets[3] = {nullptr, nullptr, nullptr};
                if (header) {
                    header->spectrumBlock = true;
                    targets[0] = &header->spectrumStart;
                    targets[1] = &header->spectrumEnd;
                    targets[2] = &header->spectrumInc;
                }
                static const char* const kKeys[3] = {"SPECTRUM_START", "SPECTRUM_END", "SPECTRUM_INC"};
                bool ended = false;
                for (int k = 0; k < 3 && !ended; ++k) {
                    ended = skipLine(p, remaining);
                    if (ended)
                        break;
                    const Line l = lineAt(p);
                    char value[64];
                    double v = 0;
                    if (targets[k] && readKeywordValue(l.begin, size_t(l.end - l.begin), kKeys[k], value, sizeof value) &&
                        parseDoublePrefix(value, v) > 0 && std::fabs(v) <= double(kMaxWavelength))
                        *targets[k] = float(v);
                }
                if (ended || skipLine(p, remaining))
                    break;
                line = lineAt(p);
            } else if (line.startsWith("SAMPLE_ID")) {
                if (header) {
                    header->fields.clear();
                    const char* q = line.begin;
                    while (q < line.end && header->fields.size() < size_t(kMaxFields)) {
                        while (q < line.end && isBlank(*q))
                            ++q;
                        const char* t = q;
                        while (q < line.end && !isBlank(*q))
                            ++q;
                        if (q > t)
                            header->fields.push_back(cutName(t, q));
                    }
                }
            } else if (line.startsWith("KEYWORD")) {
                char value[kMaxNameLength + 1];
                if (header && readKeywordValue(line.begin, size_t(line.end - line.begin), "KEYWORD", value, sizeof value)) {
                    header->keywords.emplace_back(value);
                    if (!prefixEquals(value, "SAMPLE_LOC") && !prefixEquals(value, "CONTROL") &&
                        header->extraKeywords < 0x7FFF)
                        ++header->extraKeywords;
                }
            }
        }
        if (line.startsWith("END_DATA") && !line.startsWith("END_DATA_FORMAT")) {
            inData = false;
        } else if (line.startsWith("BEGIN_DATA") && !line.startsWith("BEGIN_DATA_FORMAT")) {
            inData = true;
        } else if (inData) {
            const char* q = line.begin;
            while (q < line.end && isBlank(*q))
                ++q;
            // Comment lines and empty lines inside the table are not samples.
            if (q < line.end && *q != '#')
                onData(line);
        }
        advance();
    }
}

// Everything one read keeps for the whole file.
struct FileState {
    uint32_t deviceSpace = sigNone;
    uint32_t measurementSpace = sigNone;
    bool fractions = true;
    bool zeroBased = false;
    bool writerChannelNumbering = false;
    int clearColourNumber = 0;
    int lastChannelCount = 0;
    float lastx = 0, lasty = 0;
};

struct SampleParser {
    const Header& header;
    FileState& file;
    MeasurementSet& set;
    MeasurementSample& sample;
    SpectralData spectrum{};
    int runningIndex = -1;
    int channelCounter = 0;

    void setChannel(int index, const char* name, float value, bool counts)
    {
        if (index < 0 || index >= kDeviceValueCount)
            return;
        sample.device[index] = value;
        copyField(set.channelNames[index], sizeof set.channelNames[index], name);
        if (counts && channelCounter < kDeviceValueCount)
            ++channelCounter;
    }

    void storeSpectral(int index, float value)
    {
        if (index >= 0 && index < kSpectralValueCount)
            spectrum.values[index] = value;
    }

    void spectralValue(int nm, float value)
    {
        if (value > 2.0f)
            file.fractions = false;
        if (header.spectralCount > 0) {
            if (spectrum.step > 0 && nm >= spectrum.start)
                storeSpectral((nm - spectrum.start) / spectrum.step, value);
            return;
        }
        ++runningIndex;
        if (runningIndex == 0) {
            spectrum.start = nm;
            spectrum.end = nm;
        } else {
            spectrum.end = nm;
            if (runningIndex == 1)
                spectrum.step = nm - spectrum.start;
        }
        storeSpectral(runningIndex, value);
    }

    void nextSpectralValue(float value)
    {
        if (value > 2.0f)
            file.fractions = false;
        storeSpectral(++runningIndex, value);
    }

    bool field(size_t f, const std::string& token, float value)
    {
        const std::string& column = header.fields[f];
        const char* col = column.c_str();
        const bool nextIsLoc = f + 1 < header.fields.size() && prefixEquals(header.fields[f + 1].c_str(), "SAMPLE_LOC");
        const bool afterId = f > 0 && prefixEquals(header.fields[f - 1].c_str(), "SAMPLE_ID");

        bool copied = false;
        const size_t keywordCount = std::min<size_t>(header.keywords.size(), kMaxMatchedKeywords);
        for (size_t k = 0; k < keywordCount && !copied; ++k) {
            const char* keyword = header.keywords[k].c_str();
            // An empty keyword would prefix-equal every column.
            if (!*keyword || !prefixEquals(col, keyword))
                continue;
            if (prefixEquals(keyword, "SAMPLE") || prefixEquals(keyword, "Sample")) {
                copyField(sample.name, sizeof sample.name, token);
                copied = true;
            } else if (prefixEquals(keyword, "CONTROL")) {
                copyField(sample.control, sizeof sample.control, token);
                copied = true;
            }
        }
        if (prefixEquals(col, "SAMPLE_ID") && nextIsLoc) {
            // A number beyond the integers is no sample number; neither is the
            // lowest integer, which numbers from 1 could not count down from.
            sample.sampleId = value > float(INT32_MIN) && value < -float(INT32_MIN) ? int32_t(value) : -1;
            if (sample.sampleId == 0)
                file.zeroBased = true;
            return true;
        }
        if (prefixEquals(col, "SAMPLE_LOC") && afterId) {
            copyField(sample.name, sizeof sample.name, token);
            return true;
        }
        if (copied)
            return true;
        if (prefixEquals(col, "SAMPLE_ID")) {
            copyField(sample.name, sizeof sample.name, token);
            return true;
        }
        // One-letter names are the C, M, Y and K columns; the name rules below
        // compare prefixes, which a single letter would match by accident.
        static const char* const kCMYNames[3] = {"CMY_C", "CMY_M", "CMY_Y"};
        static const char* const kCMYKNames[4] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
        if (column.size() == 1) {
            if (column == "C" || column == "M" || column == "Y") {
                const int c = column == "C" ? 0 : column == "M" ? 1 : 2;
                setChannel(c, kCMYNames[c], value, false);
                file.deviceSpace = sigCMY;
                return true;
            }
            if (column == "K") {
                for (int c = 0; c < 4; ++c)
                    copyField(set.channelNames[c], sizeof set.channelNames[c], kCMYKNames[c]);
                sample.device[3] = value;
                file.deviceSpace = sigCMYK;
                return true;
            }
            return other(column, value);
        }
        int nm = 0;
        if (spectralWavelength(column, nm)) {
            spectralValue(nm, value);
            return true;
        }
        if (prefixEquals(col, "SPECTRAL_PCT")) {
            nextSpectralValue(value);
            return true;
        }
        static const char* const kRGB[3] = {"RGB_R", "RGB_G", "RGB_B"};
        for (int c = 0; c < 3; ++c)
            if (prefixEquals(col, kRGB[c])) {
                setChannel(c, kRGB[c], value, true);
                if (c == 0)
                    file.deviceSpace = sigRGB;
                return true;
            }
        for (int c = 0; c < 4; ++c)
            if (prefixEquals(col, kCMYKNames[c])) {
                setChannel(c, kCMYKNames[c], value, true);
                if (c == 0)
                    file.deviceSpace = sigCMYK;
                return true;
            }
        static const char* const kClearNames[8] = {"CLR1", "CLR2", "CLR3", "CLR4", "CLR5", "CLR6", "CLR7", "CLR8"};
        for (int n = 1; n <= 8; ++n) {
            const char pattern[6] = {'C', 'L', 'R', '_', char('0' + n), '\0'};
            // The first character is the colorant count; a one-letter name has
            // nothing to compare, and the single letters C, M, Y, K have rules of their own.
            bool match = column.size() > 1 && prefixEquals(col + 1, pattern);
            if (!match && n >= 4 && column.size() >= 4 && !file.writerChannelNumbering) {
                const char mch[5] = {'M', 'C', 'H', char('0' + n), '\0'};
                match = prefixEquals(col, mch);
            }
            if (match) {
                setChannel(n - 1, kClearNames[n - 1], value, true);
                file.clearColourNumber = n;
                return true;
            }
        }
        for (int c = 0; c < 3; ++c)
            if (prefixEquals(col, kCMYNames[c])) {
                setChannel(c, kCMYNames[c], value, true);
                file.deviceSpace = sigCMY;
                return true;
            }
        static const char* const kXYZ[3] = {"XYZ_X", "XYZ_Y", "XYZ_Z"};
        for (int c = 0; c < 3; ++c)
            if (prefixEquals(col, kXYZ[c])) {
                sample.XYZ[c] = value;
                if (c == 0)
                    file.measurementSpace = sigXYZ;
                return true;
            }
        if (prefixEquals(col, "xyY_x")) {
            file.lastx = value;
            file.measurementSpace = sigXYZ;
            return true;
        }
        if (prefixEquals(col, "xyY_y")) {
            file.lasty = value;
            return true;
        }
        if (prefixEquals(col, "xyY_Y")) {
            xyYToXYZ(file.lastx, file.lasty, value, sample.XYZ[0], sample.XYZ[1], sample.XYZ[2]);
            return true;
        }
        if (prefixEquals(col, "DE2000")) {
            sample.dE2000 = value;
            return true;
        }
        static const char* const kLab[3][2] = {{"LAB_L", "Lab_L"}, {"LAB_A", "Lab_a"}, {"LAB_B", "Lab_b"}};
        for (int c = 0; c < 3; ++c)
            if (prefixEquals(col, kLab[c][0]) || prefixEquals(col, kLab[c][1])) {
                sample.Lab[c] = value;
                if (c == 0)
                    file.measurementSpace = sigLab;
                return true;
            }
        static const char* const kLCh[3] = {"LCH_L", "LCH_C", "LCH_H"};
        for (int c = 0; c < 3; ++c)
            if (prefixEquals(col, kLCh[c])) {
                sample.LCh[c] = value;
                if (c == 0)
                    file.measurementSpace = sigLch;
                return true;
            }
        return other(column, value);
    }

    // Any other column: spectral in a file with a spectrum block, else a further device channel.
    bool other(const std::string& column, float value)
    {
        if (header.spectrumBlock) {
            spectrum.start = int(header.spectrumStart);
            spectrum.end = int(header.spectrumEnd);
            spectrum.step = int(header.spectrumInc);
            nextSpectralValue(value);
            return true;
        }
        const int c = channelCounter;
        if (c < kDeviceValueCount) {
            copyField(set.channelNames[c], sizeof set.channelNames[c], column);
            if (column.find("CONTROL") == std::string::npos) {
                sample.device[c] = value;
                ++channelCounter;
            }
        }
        return true;
    }
};

// Brings a spectrum read from a file into a range the library can walk: a
// positive step, at most the values the record holds.
bool usableSpectrum(SpectralData& s)
{
    if (s.start < 0)
        return false;
    if (s.end < s.start)
        s.end = s.start;
    if (s.step <= 0) {
        if (s.end != s.start)
            return false;
        s.step = 1;
    }
    const int bands = (s.end - s.start) / s.step + 1;
    s.end = s.start + (std::min(bands, kSpectralValueCount) - 1) * s.step;
    return true;
}

// XYZ of a reflectance under the built-in D50 and the 2 degree observer.
void spectralXYZ(const SpectralData& spectrum, float xyz[3])
{
    spectrumToXYZ(spectrum, xyz, builtInIlluminants(), illumD50, builtInObservers(), observer2Degree);
}

void initSample(MeasurementSample& s)
{
    s.name[0] = '\0';
    s.control[0] = '\0';
    s.sampleId = -1;
    for (int c = 0; c < 8; ++c)
        s.device[c] = -1.0f;
    s.XYZ[0] = s.XYZ[1] = s.XYZ[2] = -1.0f;
    s.Lab[0] = -1.0f;
    s.Lab[1] = s.Lab[2] = -999.0f;
    s.LCh[0] = -1.0f;
    s.LCh[1] = s.LCh[2] = -999.0f;
}

// Splits the next data token off the rest of a line: a double-quoted text is
// one token without its quotes, anything else runs to a blank or the line end.
bool nextToken(const char*& p, const char* end, std::string& token)
{
    while (p < end && isBlank(*p))
        ++p;
    if (p >= end)
        return false;
    const char* windowEnd = end - p > ptrdiff_t(kTokenWindow) ? p + kTokenWindow : end;
    if (*p == '"') {
        const char* t = p + 1;
        const char* q = t;
        while (q < end && *q != '"')
            ++q;
        token.assign(t, std::min(q, windowEnd) - t);
        p = q < end ? q + 1 : q;
    } else {
        const char* t = p;
        while (p < end && !isBlank(*p))
            ++p;
        token.assign(t, std::min(p, windowEnd) - t);
    }
    while (p < end && isBlank(*p))
        ++p;
    return true;
}

void completeColorimetry(MeasurementSet& set, const FileState& file)
{
    if (set.hasSpectra) {
        for (int i = 0; i < set.sampleCount; ++i) {
            MeasurementSample& s = set.samples[i];
            if (s.spectrum.start < 0)
                continue;
            if (file.fractions) {
                for (float& v : s.XYZ)
                    v *= 100.0f;
            }
            xyzToLab(s.XYZ, s.Lab);
            if (file.fractions) {
                const int n = (s.spectrum.end - s.spectrum.start) / s.spectrum.step + 1;
                for (int k = 0; k < n; ++k)
                    s.spectrum.values[k] *= 100.0;
            }
            const int bands = (s.spectrum.end - s.spectrum.start) / s.spectrum.step + 1;
            if (s.spectrum.step == 20 && 2 * bands - 1 <= kSpectralValueCount) {
                refineSpectrum20To10(s.spectrum);
                spectralXYZ(s.spectrum, s.XYZ);
                xyzToLab(s.XYZ, s.Lab);
            }
        }
    } else if (set.deviceSpace == sigXYZ) {
        int brightest = -1;
        for (int i = 0; i < set.sampleCount; ++i)
            if (set.samples[i].XYZ[1] > 0.0f && (brightest < 0 || set.samples[i].XYZ[1] > set.samples[brightest].XYZ[1]))
                brightest = i;
        // A white needs all three components: Lab against a zero (or unset,
        // negative) X or Z of it would be no number.
        const auto isWhite = [](const float* xyz) { return xyz[0] > 0.0f && xyz[1] > 100.0f && xyz[2] > 0.0f; };
        if (brightest >= 0 && isWhite(set.samples[brightest].XYZ)) {
            float white[3];
            std::memcpy(white, set.samples[brightest].XYZ, sizeof white);
            for (int i = 0; i < set.sampleCount; ++i)
                xyzToLabWhite(set.samples[i].XYZ, set.samples[i].Lab, white);
        } else {
            for (int i = 0; i < set.sampleCount; ++i)
                xyzToLab(set.samples[i].XYZ, set.samples[i].Lab);
        }
    } else if (set.deviceSpace == sigLab) {
        for (int i = 0; i < set.sampleCount; ++i)
            labToXYZ(set.samples[i].Lab, set.samples[i].XYZ);
    }
}

uint16_t parse(const std::string& text, MeasurementSet& set)
{
    Header header;
    int dataLines = 0;
    walkLines(text, &header, [&dataLines](const Line&) { ++dataLines; });

    const uint16_t rc = allocSamples(&set, dataLines);
    if (rc != resultSuccess)
        return rc;
    set.extraKeywordCount = int16_t(header.extraKeywords);

    FileState file;
    for (const std::string& f : header.fields)
        if (f == "MCH0" || f == "MCH1" || f == "MCH2" || f == "MCH3")
            file.writerChannelNumbering = true;

    int k = 0;
    std::string token;
    walkLines(text, nullptr, [&](const Line& line) {
        if (k >= set.sampleCount)
            return;
        MeasurementSample& sample = set.samples[k];
        initSample(sample);
        SampleParser parser{header, file, set, sample};
        parser.spectrum.start = parser.spectrum.end = parser.spectrum.step = -1;
        if (header.spectralCount > 0) {
            parser.spectrum.start = header.spectralMin;
            parser.spectrum.end = header.spectralMax;
            parser.spectrum.step =
                header.spectralCount > 1 ? (header.spectralMax - header.spectralMin) / (header.spectralCount - 1) : 1;
        }
        const char* p = line.begin;
        float value = 0.0f;
        for (size_t f = 0; f < header.fields.size(); ++f) {
            if (!nextToken(p, line.end, token))
                break;
            storableNumber(token, value);
            parser.field(f, token, value);
        }
        if (usableSpectrum(parser.spectrum)) {
            sample.spectrum = parser.spectrum;
            set.hasSpectra = true;
            spectralXYZ(sample.spectrum, sample.XYZ);
        } else {
            sample.spectrum.start = sample.spectrum.end = sample.spectrum.step = -1;
        }
        if (sample.sampleId == -1) {
            sample.sampleId = k;
            file.zeroBased = true;
        }
        file.lastChannelCount = parser.channelCounter;
        ++k;
    });

    if (set.hasSpectra)
        file.measurementSpace = sigLab;
    // Clear-colour columns name the device space themselves, so a measured
    // colour next to them stays the measurement.
    if (file.clearColourNumber >= 2 && file.clearColourNumber <= 8)
        file.deviceSpace = iccSignature("0CLR") + (uint32_t(file.clearColourNumber) << 24);
    if (file.deviceSpace != sigNone) {
        set.deviceSpace = file.deviceSpace;
        set.measurementSpace = file.measurementSpace;
    } else {
        set.deviceSpace = file.measurementSpace;
        set.measurementSpace = sigNone;
    }
    set.deviceChannels = int16_t(file.lastChannelCount);
    set.measurementChannels = set.measurementSpace != sigNone ? 3 : 0;

    completeColorimetry(set, file);

    if (!file.zeroBased)
        for (int i = 0; i < set.sampleCount; ++i)
            --set.samples[i].sampleId;
    return resultSuccess;
}

} // namespace

bool prefixEquals(const char* a, const char* b)
{
    const size_t n = std::min(strnlen(a, 255), strnlen(b, 255));
    return std::strncmp(a, b, n) == 0;
}

bool readKeywordValue(const char* line, size_t lineLength, const char* keyword, char* value, size_t capacity)
{
    if (!line || !keyword || !value || capacity == 0)
        return false;
    value[0] = '\0';
    const size_t k = std::strlen(keyword);
    if (lineLength < k || std::memcmp(line, keyword, k) != 0)
        return false;
    const char* p = line + std::min(k + 1, lineLength);
    const char* end = line + lineLength;
    while (p < end && isBlank(*p))
        ++p;
    const char* b = p;
    const char* e = p;
    if (p < end && *p == '"') {
        b = ++p;
        while (p < end && *p != '"')
            ++p;
        e = p;
    } else {
        while (p < end && *p != ' ' && !isLineEnd(*p) && *p)
            ++p;
        e = p;
    }
    while (e > b && isBlank(e[-1]))
        --e;
    const size_t n = std::min(size_t(e - b), capacity - 1);
    std::memcpy(value, b, n);
    value[n] = '\0';
    return true;
}

bool skipLine(const char*& cursor, size_t& remaining)
{
    while (remaining > 0 && !isLineEnd(*cursor)) {
        ++cursor;
        --remaining;
    }
    if (remaining > 0) {
        ++cursor;
        --remaining;
    }
    for (char c : {'\n', '\r', '\n'})
        if (remaining > 0 && *cursor == c) {
            ++cursor;
            --remaining;
        }
    while (remaining > 0 && isBlank(*cursor)) {
        ++cursor;
        --remaining;
    }
    return remaining == 0;
}

uint16_t readMeasurementFile(const char* path, MeasurementSet* set)
{
    if (!set)
        return errFile;
    try {
        std::string text;
        if (!readFile(path, text))
            return errFile;
        if (hasCiexSuffix(path))
            for (char& c : text)
                c = char(~c);
        return parse(text, *set);
    } catch (const std::bad_alloc&) {
        return errOutOfMemory;
    }
}

uint16_t readCommentLine(const char* path, char* text, size_t capacity)
{
    if (!text || capacity == 0)
        return errFile;
    text[0] = '\0';
    try {
        std::string content;
        if (!readFile(path, content))
            return errFile;
        const char* p = content.data();
        size_t remaining = content.size();
        while (remaining > 0) {
            if (remaining >= 13 && std::memcmp(p, "BEGIN_COMMENT", 13) == 0) {
                if (skipLine(p, remaining))
                    return errFile;
                const char* start = p;
                skipLine(p, remaining);
                const size_t n = std::min(size_t(p - start), capacity - 1);
                std::memcpy(text, start, n);
                text[n] = '\0';
                return resultSuccess;
            }
            if (skipLine(p, remaining))
                break;
        }
        return errFile;
    } catch (const std::bad_alloc&) {
        return errOutOfMemory;
    }
}

uint16_t readKeyValue(const char* path, const char* key, char* value, size_t capacity)
{
    if (!value || capacity == 0)
        return errFile;
    value[0] = '\0';
    if (!key || !*key)
        return errFile;
    try {
        std::string content;
        if (!readFile(path, content))
            return errFile;
        const size_t at = content.find(key);
        if (at == std::string::npos)
            return errFile;
        size_t b = at + std::strlen(key);
        size_t e = b;
        if (b < content.size() && content[b] == '\'') {
            e = content.find_first_of("'\t\n", ++b);
        } else {
            e = content.find_first_of("\t\n", b);
        }
        if (e == std::string::npos)
            return errFile;
        const size_t n = std::min(e - b, capacity - 1);
        std::memcpy(value, content.data() + b, n);
        value[n] = '\0';
        return resultSuccess;
    } catch (const std::bad_alloc&) {
        return errOutOfMemory;
    }
}

bool fileContains(const char* path, const char* text)
{
    if (!text)
        return false;
    try {
        std::string content;
        return readFile(path, content) && content.find(text) != std::string::npos;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

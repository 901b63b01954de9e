/*
 * Turns a measurement set into tab-separated text with CR LF line ends and stores it under a path.
 * The whole text grows in one string: header, column-name block, then one row per sample, and only
 * the finished string goes to writeFileAtomically. The flag word selects the columns. Column names
 * and row values come from two separate functions that test the same flags in the same order, so a
 * column added, moved or removed in one must change in the other too.
 */
#include "colour/MeasurementFileWriter.h"

#include "colour/AtomicFile.h"
#include "colour/CNumbers.h"
#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// printf's "%<width>.<decimals>f" in the C locale.
void appendFixed(std::string& out, double value, int width, int decimals)
{
    const std::string s = formatFixed(value, decimals);
    // The test also keeps the unsigned subtraction from wrapping. With width 5 and 2 decimals, 7.5
    // becomes " 7.50", while 100 becomes "100.00" and is kept whole although it is wider.
    if (static_cast<int>(s.size()) < width)
        out.append(static_cast<size_t>(width) - s.size(), ' ');
    out += s;
    out += '\t';
}

// printf's "%04d".
void appendId(std::string& out, int value)
{
    // Widening to long long before negating keeps the smallest int from overflowing. The sign
    // counts towards the four characters, so 7 gives "0007" and -5 gives "-005".
    std::string digits = formatInteger(value < 0 ? -static_cast<long long>(value) : value);
    const size_t width = value < 0 ? 3 : 4;
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    if (value < 0)
        out += '-';
    out += digits;
    out += '\t';
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Spectral bands of a range; 0 when the range is not a usable one.
int bandCount(const SpectralData& s)
{
    if (s.step <= 0 || s.end < s.start)
        return 0;
    // Both ends count, hence the added one: 380 to 730 in steps of 10 gives 36 bands. An end that
    // is off the grid is dropped, so 400 to 705 in steps of 10 gives 31 bands, the last at 700.
    return (s.end - s.start) / s.step + 1;
}

// The extra keyword columns name device channels counted from the end of the
// channel list. A set read from a file that declares more keywords than it has
// channels would point before the first channel: such keywords are left out.
int extraKeywordChannel(const MeasurementSet& set, int j)
{
    // With 6 channels and 2 keywords, j = 0 and 1 map to channels 4 and 5. With 1 channel and 3
    // keywords, the first two fall below zero and only the last maps, to channel 0.
    const int channel = set.deviceChannels - set.extraKeywordCount + j;
    return channel >= 0 && channel < kDeviceValueCount ? channel : -1;
}

// Device channels written under MCH columns: from index 3 after RGB or CMY
// columns, from index 4 otherwise, up to the channel count and never past 7.
int firstExtraChannel(uint16_t flags)
{
    return (flags & (kWriteRGB | kWriteCMY)) ? 3 : 4;
}

int extraChannelEnd(const MeasurementSet& set)
{
    return std::min<int>(set.deviceChannels, 8);
}

void appendHeader(std::string& out, const MeasurementSet& set, uint16_t flags, int commentNumber, const char* text)
{
    out += "Tessaro Reference File\n\nKEYWORD\tCONTROL\nKEYWORD\tSAMPLE_LOC\n";
    if (flags & kWriteExtraKeywords) {
        for (int j = 0; j < set.extraKeywordCount; ++j) {
            const int channel = extraKeywordChannel(set, j);
            if (channel < 0)
                continue;
            out += "KEYWORD\t";
            out += set.channelNames[channel];
            out += '\n';
        }
        out += '\n';
    }
    out += "PATCHES " + formatInteger(set.sampleCount) + "\n\n";
    // A number below 1 leaves the whole comment block out.
    if (commentNumber >= 1)
        out += "\nBEGIN_COMMENT\n" + formatInteger(commentNumber) + "\nEND_COMMENT\n";
    // The caller's text is optional and is copied as it stands; its bare line feeds are converted
    // later with the rest of the content.
    if (text) {
        out += '\n';
        out += text;
        out += '\n';
    }
}

void appendColumnNames(std::string& out, const MeasurementSet& set, uint16_t flags)
{
    const auto names = [&out](std::initializer_list<const char*> list) {
        for (const char* n : list) {
            out += n;
            out += '\t';
        }
    };
    out += "\nBEGIN_DATA_FORMAT\n";
    if (flags & kWriteSampleId)
        names({"SAMPLE_ID"});
    if (flags & kWriteSampleLoc)
        names({"SAMPLE_LOC"});
    if (flags & kWriteControl)
        names({"CONTROL"});
    if (flags & kWriteCMYK)
        names({"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"});
    if (flags & kWriteCMY)
        names({"CMY_C", "CMY_M", "CMY_Y"});
    if (flags & kWriteRGB)
        names({"RGB_R", "RGB_G", "RGB_B"});
    if (flags & kWriteExtraChannels) {
        const int first = firstExtraChannel(flags);
        // The number follows from the channel index: a six-channel set with CMYK columns gets MCH1
        // and MCH2 for indices 4 and 5. With four channels the loop does not run.
        for (int channel = first; channel < extraChannelEnd(set); ++channel)
            out += "MCH" + formatInteger(channel - 3) + '\t';
    }
    if (flags & kWriteDE2000)
        names({"DE2000"});
    if (flags & kWriteExtraKeywords) {
        for (int j = 0; j < set.extraKeywordCount; ++j) {
            const int channel = extraKeywordChannel(set, j);
            if (channel >= 0) {
                out += set.channelNames[channel];
                out += '\t';
            }
        }
    }
    // The first sample decides for the whole set whether there are spectral columns, and an end of
    // 0 means it has no spectrum. appendRow repeats this test on the same sample, not on its own.
    if ((flags & kWriteSpectrum) && set.samples[0].spectrum.end > 0) {
        const SpectralData& s = set.samples[0].spectrum;
        for (int i = 0, n = bandCount(s); i < n; ++i)
            out += "R_" + formatInteger(s.start + i * s.step) + '\t';
    }
    if (flags & kWriteXYZ)
        names({"XYZ_X", "XYZ_Y", "XYZ_Z"});
    if (flags & kWriteXyY)
        names({"XYY_X", "XYY_Y", "XYY_CAPY"});
    if (flags & kWriteUvY)
        names({"UVY_U", "UVY_V", "UVY_Y"});
    if (flags & kWriteLab)
        names({"LAB_L", "LAB_A", "LAB_B"});
    if (flags & kWriteLCh)
        names({"LCH_L", "LCH_C", "LCH_H"});
    out += "\nEND_DATA_FORMAT\n\n";
}

void appendRow(std::string& out, const MeasurementSet& set, int index, uint16_t flags)
{
    const MeasurementSample& s = set.samples[index];
    if (flags & kWriteSampleId)
        appendId(out, s.sampleId);
    if (flags & kWriteSampleLoc) {
        // strnlen bounds the read to the field, so a name that fills it without a terminator is
        // still copied correctly. An unnamed sample gets its one-based position in the set, so
        // numbers do not close up when ignored samples are skipped.
        if (s.name[0])
            out.append(s.name, strnlen(s.name, sizeof s.name));
        else
            out += formatInteger(index + 1);
        out += '\t';
    }
    if (flags & kWriteControl) {
        if (s.control[0])
            out.append(s.control, strnlen(s.control, sizeof s.control));
        else
            out += 'N';
        out += '\t';
    }
    // CMYK, CMY and RGB columns all read the device values from index 0, so setting several of
    // these flags repeats the same values under different names.
    if (flags & kWriteCMYK)
        for (int c = 0; c < 4; ++c)
            appendFixed(out, s.device[c], 5, 2);
    if (flags & kWriteCMY)
        for (int c = 0; c < 3; ++c)
            appendFixed(out, s.device[c], 5, 2);
    if (flags & kWriteRGB)
        for (int c = 0; c < 3; ++c)
            appendFixed(out, s.device[c], 5, 2);
    if (flags & kWriteExtraChannels)
        for (int c = firstExtraChannel(flags); c < extraChannelEnd(set); ++c)
            appendFixed(out, s.device[c], 5, 2);
    if (flags & kWriteDE2000)
        appendFixed(out, s.dE2000, 5, 2);
    if (flags & kWriteExtraKeywords) {
        for (int j = 0; j < set.extraKeywordCount; ++j) {
            const int channel = extraKeywordChannel(set, j);
            if (channel >= 0)
                appendFixed(out, s.device[channel], 5, 2);
        }
    }
    if ((flags & kWriteSpectrum) && set.samples[0].spectrum.end > 0) {
        // The cap is needed here because only the first sample's range is checked before writing
        // starts.
        const int n = std::min(bandCount(s.spectrum), kSpectralValueCount);
        for (int i = 0; i < n; ++i)
            appendFixed(out, s.spectrum.values[i], 7, 4);
    }
    if (flags & kWriteXYZ)
        for (int c = 0; c < 3; ++c)
            appendFixed(out, s.XYZ[c], 6, 3);
    // xyY and uvY are derived from the stored XYZ on the fly, whereas Lab, LCh and DE2000 are
    // written as stored and must be up to date before the call.
    if (flags & kWriteXyY) {
        float x = 0, y = 0, Y = 0;
        xyzToxyY(s.XYZ[0], s.XYZ[1], s.XYZ[2], x, y, Y);
        appendFixed(out, x, 6, 4);
        appendFixed(out, y, 6, 4);
        appendFixed(out, Y, 6, 3);
    }
    if (flags & kWriteUvY) {
        float u = 0, v = 0;
        xyzToUV(s.XYZ[0], s.XYZ[1], s.XYZ[2], u, v);
        appendFixed(out, u, 6, 4);
        appendFixed(out, v, 6, 4);
        appendFixed(out, s.XYZ[1], 6, 3);
    }
    if (flags & kWriteLab)
        for (int c = 0; c < 3; ++c)
            appendFixed(out, s.Lab[c], 6, 3);
    if (flags & kWriteLCh)
        for (int c = 0; c < 3; ++c)
            appendFixed(out, s.LCh[c], 6, 3);
    out += '\n';
}

// The file's line ends are CR LF; a CR LF already in the caller's text stays one.
std::string withCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // Looking at the preceding input character turns "a\nb\r\n" into "a\r\nb\r\n", without
        // doubling the existing CR.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace

uint16_t writeMeasurementFile(const MeasurementSet* set, const char* path, uint16_t flags, int commentNumber,
                              const char* text)
{
    // The header and row code read samples[0] without a check of their own and rely on this one.
    if (!set || set->sampleCount < 1 || !set->samples)
        return errEmptySet;
    if (!path || !*path)
        return errFile;
    // Asking for spectra when the first sample has none is not an error; the columns are just left
    // out.
    if ((flags & kWriteSpectrum) && set->samples[0].spectrum.end > 0) {
        const SpectralData& s = set->samples[0].spectrum;
        if (s.step <= 0 || bandCount(s) >= kSpectralValueCount)
            return errUnsupported;
    }
    try {
        std::string content;
        appendHeader(content, *set, flags, commentNumber, text);
        appendColumnNames(content, *set, flags);
        content += "BEGIN_DATA\n";
        for (int i = 0; i < set->sampleCount; ++i) {
            // Any control text beginning with a capital "I" marks a sample as ignored, but it is
            // skipped only when the flag asks for it.
            if ((flags & kWriteSkipIgnored) && startsWith(set->samples[i].control, "I"))
                continue;
            appendRow(content, *set, i, flags);
        }
        content += "END_DATA\n";
        return writeFileAtomically(path, withCrLf(content)) ? resultSuccess : errFile;
    } catch (const std::bad_alloc&) {
        return errOutOfMemory;
    }
}

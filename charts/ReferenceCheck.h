#pragma once
// What the colour fields of a reference give a chart (spectra, XYZ or
// L*a*b*), and whether every sample holds colours it can have. A reference
// that lacks a colour field, holds a value that is no number or no colour,
// or a line that does not fit its format, pairs wrong colours with the
// patches: every figure and profile made from it is wrong, and quality
// control, which judges them against the same reference, calls them right.

#include <QByteArray>
#include <QString>

#include <vector>

class TessaroFile_Parser;

enum class ReferenceKind { none, spectral, xyz, lab };

// Reflectances are given in percent when some value exceeds this, else as
// fractions.
constexpr double kPercentReflectanceAbove = 3.0;

// The wavelengths of a reference's spectral fields.
struct SpectralRange {
    int start = 0;
    int end = 0;
    int step = 0;
    bool usable = false;
    int count() const { return (end - start) / step + 1; }
};

// The first fault found in a reference.
struct ReferenceProblem {
    enum Kind {
        none,
        unreadable,           // the text does not parse: `detail` holds the parser's message
        unopened,             // the file could not be read at all: `detail` says why
        noSamples,            // no data rows
        noColourFields,       // no spectral, XYZ or L*a*b* fields
        missingFields,        // a colour triple in part, or spectral fields left out: `field` names those missing
        spectraOffGrid,       // spectra on no regular grid, and no full XYZ or L*a*b* beside them
        misfitRow,            // the line of `sample` holds `values` values where the format names `fields`
        notANumber,           // `field` of `sample` holds `value`, which is no finite number
        impossibleLightness,  // L* beyond 0 to 100
        impossibleChroma,     // a* or b* beyond -200 to 200
        negativeValue,        // an XYZ value below 0
        impossibleXyz,        // an XYZ value beyond 1000, on no scale the files use
        impossibleReflectance, // beyond 0 to 2 (0 to 200 in percent), or on another scale than the other samples
        duplicateSample,       // `sample` names `patch`, which the sample on row `otherRow` names already
        foreignSample,         // `sample` names no patch of the chart (`samples` rows, `chartPatches` patches)
        sampleCountMismatch    // `samples` rows for `chartPatches` patches; by name, `patch` is the first of
                               // `patchesWithout` patches that no row names
    };
    // Why a file could not be read at all (kind `unopened`).
    enum Unopened { noSuchFile, isFolder, isFifo, isSocket, isDevice, notRegular, noPermission, tooLarge, readFailed };

    Kind kind = none;
    QString sample; // the sample's name (SAMPLE_LOC, SAMPLE_NAME or SAMPLE_ID); may be empty
    int row = 0;    // the sample's row, from 1
    QString field;  // as the file names it
    QString value;  // as written
    int values = 0;
    int fields = 0;
    QString patch;  // a patch of the chart, as the chart names it
    int otherRow = 0;
    int samples = 0;
    int chartPatches = 0;
    int chartIgnored = 0;
    int patchesWithout = 0;
    Unopened reason = readFailed; // for `unopened`
    QString detail; // the parser's message, or the system's words for `readFailed`
    bool found() const { return kind != none; }
};

// The largest reference file read.
constexpr qint64 kMaxReferenceBytes = qint64(64) << 20;

// Reads a file the user names as a reference, whole. A path that is no
// regular file (a folder, a FIFO, a socket, a device) is refused before it is
// opened, and the open itself never waits (non-blocking, regular files
// only), so a file swapped for a FIFO meanwhile cannot stop the caller
// either. Returns the problem of kind `unopened` that kept it from being read,
// or none.
ReferenceProblem readReferenceFile(const QString& path, QByteArray& bytes, qint64 limit = kMaxReferenceBytes);
// The look before the open: the path names a regular file of at most
// `limit` bytes.
ReferenceProblem referenceFileProblem(const QString& path, qint64 limit = kMaxReferenceBytes);

// The name of a sample: its SAMPLE_LOC, else SAMPLE_NAME, else SAMPLE_ID.
QString referenceSampleName(const TessaroFile_Parser& parser, int row);

// How a reference's fields are read.
struct ReferenceColumns {
    ReferenceKind kind = ReferenceKind::none;
    QString spectralPrefix;
    SpectralRange range;
    // Spectra left out and why, for the messages of the load; empty when
    // none were.
    QString spectraNote;
    // Set when the fields hold no full set of colour values.
    ReferenceProblem problem;
};

// Spectra on a regular grid first (the parser's spectrum block, else the
// fields prefix + 300, 310, ... 890 nm; a grid found by probing is written
// back into the parser's spectrum block), else a full XYZ triple, else a
// full L*a*b* triple; a reference whose spectra lie on no grid is read by
// its XYZ or L*a*b* values.
ReferenceColumns referenceColumns(TessaroFile_Parser& parser);

// What keeps a parsed reference from giving colours at all: no colour
// fields, no samples, a line that does not fit the format.
ReferenceProblem referenceLayoutProblem(const TessaroFile_Parser& parser, const ReferenceColumns& columns);

// The given rows of a parsed reference (the rows paired with patches)
// against what colours can have: every value of every colour field, the
// spectral bands the load does not read included.
ReferenceProblem checkReferenceSamples(const TessaroFile_Parser& parser, const ReferenceColumns& columns,
                                       const std::vector<int>& rows);

// A field of the parsed (normalised) text as the file itself names it: the
// normaliser renames spectral fields ("SPECTRAL_530" becomes "R_530").
QString fieldAsWritten(const TessaroFile_Parser& parser, const QByteArray& original, const QString& field);

// What made a parse fail: a line that does not fit the format when there is
// one, else the parser's message.
ReferenceProblem unreadableReference(const TessaroFile_Parser& parser);

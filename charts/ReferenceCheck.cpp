#include "charts/ReferenceCheck.h"

#include "charts/PatchIF.h"
#include "charts/TessaroFile_Parser.h"
#include "colour/CNumbers.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What colours can have, with room for what instruments give at the edges
// (a black a little below 0, a brightened paper a little above white).
constexpr double kLightnessTolerance = 2.0;
// Beyond the chroma of any surface colour, optimal colours included.
constexpr double kChromaLimit = 200.0;
constexpr double kXyzTolerance = 0.5;
// XYZ comes on 0..1, on 0..100, or relative to a white above 100.
constexpr double kXyzLimit = 1000.0;
// Reflectances as fractions.
constexpr double kReflectanceTolerance = 0.05;
constexpr double kReflectanceLimit = 2.0;

// The most names a message of missing fields lists.
constexpr int kFieldsNamed = 3;

bool isSpectrumSized(int start, int end, int step)
{
    if (step <= 0 || start < 0 || end < start)
        return false;
    return (int64_t(end) - start) / step + 1 <= kMaxSpectrumSamples;
}

// The wavelengths of the spectral fields: the dialect's spectrum block when it
// gives one, else the fields prefix + 300, 310, ... 890 nm that exist, which
// must lie on one regular grid.
SpectralRange spectralRange(TessaroFile_Parser& parser, const QString& prefix)
{
    SpectralRange r;
    if (parser.spectrumStart() > 0 && parser.spectrumEnd() > 0 && parser.spectrumInc() > 0) {
        r.start = parser.spectrumStart();
        r.end = parser.spectrumEnd();
        r.step = parser.spectrumInc();
        r.usable = isSpectrumSized(r.start, r.end, r.step);
        if (!r.usable)
            qDebug("spectral range %d-%d/%d refused", r.start, r.end, r.step);
        return r;
    }
    int found = 0;
    int lowest = 0;
    int highest = 0;
    for (int nm = 300; nm <= 890; nm += 10) {
        if (parser.columnIndex(prefix + QString::number(nm)) < 0)
            continue;
        if (found == 0)
            lowest = nm;
        highest = nm;
        ++found;
    }
    if (found < 2 || lowest >= highest)
        return r;
    r.start = lowest;
    r.end = highest;
    r.step = (highest - lowest) / (found - 1);
    if (r.step <= 0)
        return r;
    for (int nm = r.start; nm < r.end; nm += r.step) {
        if (parser.columnIndex(prefix + QString::number(nm)) < 0)
            return r;
    }
    r.usable = true;
    parser.setSpectrumStart(r.start);
    parser.setSpectrumEnd(r.end);
    parser.setSpectrumInc(r.step);
    return r;
}

// The prefix of the first spectral field, empty when there is none.
QString spectralPrefixOf(const QStringList& fields)
{
    static const char* const spectralPrefixes[] = {"R_", "SPECTRAL_NM_", "SPECTRAL_", "nm_"};
    for (const QString& field : fields)
        for (const char* p : spectralPrefixes)
            if (field.startsWith(QLatin1String(p)))
                return QLatin1String(p);
    return QString();
}

const QStringList& xyzFields()
{
    static const QStringList fields = {QStringLiteral("XYZ_X"), QStringLiteral("XYZ_Y"), QStringLiteral("XYZ_Z")};
    return fields;
}

const QStringList& labFields()
{
    static const QStringList fields = {QStringLiteral("LAB_L"), QStringLiteral("LAB_A"), QStringLiteral("LAB_B")};
    return fields;
}

QStringList missingOf(const TessaroFile_Parser& parser, const QStringList& fields)
{
    QStringList missing;
    for (const QString& field : fields)
        if (parser.columnIndex(field) < 0)
            missing << field;
    return missing;
}

bool hasFieldStarting(const QStringList& fields, const char* prefix)
{
    for (const QString& field : fields)
        if (field.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// XYZ before L*a*b*, each only when all three of its fields are there.
ReferenceKind tristimulusKind(const TessaroFile_Parser& parser)
{
    if (missingOf(parser, xyzFields()).isEmpty())
        return ReferenceKind::xyz;
    if (missingOf(parser, labFields()).isEmpty())
        return ReferenceKind::lab;
    return ReferenceKind::none;
}

ReferenceProblem problemAt(const TessaroFile_Parser& parser, ReferenceProblem::Kind kind, int row,
                           const QString& field = QString())
{
    ReferenceProblem problem;
    problem.kind = kind;
    problem.row = row + 1;
    problem.sample = referenceSampleName(parser, row);
    problem.field = field;
    if (!field.isEmpty())
        problem.value = parser.namedValue(row, field).trimmed();
    return problem;
}

ReferenceProblem misfitRowProblem(const TessaroFile_Parser& parser)
{
    const int row = parser.misfitRow();
    ReferenceProblem problem = problemAt(parser, ReferenceProblem::misfitRow, row);
    if (problem.sample.isEmpty())
        problem.sample = parser.value(row, 0);
    problem.values = parser.misfitRowValues();
    problem.fields = parser.numberOfFields();
    return problem;
}

// A value of a sample: the whole of it one finite number.
bool numberAt(const TessaroFile_Parser& parser, int row, const QString& field, double& value,
              ReferenceProblem& problem)
{
    const QByteArray text = parser.namedValue(row, field).trimmed().toLatin1();
    if (!parseDouble(std::string_view(text.constData(), size_t(text.size())), value) || !std::isfinite(value)) {
        problem = problemAt(parser, ReferenceProblem::notANumber, row, field);
        return false;
    }
    return true;
}

// The fields of a triple present in the file (all three for the triple the
// load reads), each value a number within what colours can have.
ReferenceProblem checkTristimulus(const TessaroFile_Parser& parser, const std::vector<int>& rows, bool lab)
{
    const QStringList& fields = lab ? labFields() : xyzFields();
    ReferenceProblem problem;
    for (int row : rows) {
        for (int c = 0; c < 3; ++c) {
            if (parser.columnIndex(fields[c]) < 0)
                continue;
            double v = 0.0;
            if (!numberAt(parser, row, fields[c], v, problem))
                return problem;
            ReferenceProblem::Kind fault = ReferenceProblem::none;
            if (lab && c == 0 && (v < -kLightnessTolerance || v > 100.0 + kLightnessTolerance))
                fault = ReferenceProblem::impossibleLightness;
            else if (lab && c > 0 && std::fabs(v) > kChromaLimit)
                fault = ReferenceProblem::impossibleChroma;
            else if (!lab && v < -kXyzTolerance)
                fault = ReferenceProblem::negativeValue;
            else if (!lab && v > kXyzLimit)
                fault = ReferenceProblem::impossibleXyz;
            if (fault != ReferenceProblem::none)
                return problemAt(parser, fault, row, fields[c]);
        }
    }
    return problem;
}

// The spectral fields of the file: the prefix and a wavelength, in file order.
QStringList spectralFieldsOf(const TessaroFile_Parser& parser, const QString& prefix)
{
    static const QRegularExpression wavelength(QStringLiteral("^\\d+$"));
    QStringList fields;
    if (prefix.isEmpty())
        return fields;
    for (const QString& field : parser.columnsInOrder())
        if (field.startsWith(prefix) && wavelength.match(field.mid(prefix.size())).hasMatch())
            fields << field;
    return fields;
}

// Reflectances are fractions, or percent when some value exceeds
// kPercentReflectanceAbove, as the load reads them: decided on the bands it
// reads (`read`), else on all. One value far above the fractions of its file
// would turn the whole file into percent (and every other sample nearly
// black), so a file in percent must hold its percent in more than one
// sample. Every band, read or not, then lies within what a reflectance can
// be on that scale.
ReferenceProblem checkSpectra(const TessaroFile_Parser& parser, const std::vector<int>& rows, const QStringList& read,
                              const QStringList& all)
{
    ReferenceProblem problem;
    const QStringList& deciding = read.isEmpty() ? all : read;
    const size_t perSample = size_t(deciding.size());
    std::vector<double> values(rows.size() * perSample);
    size_t largest = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!numberAt(parser, rows[i / perSample], deciding[int(i % perSample)], values[i], problem))
            return problem;
        if (values[i] > values[largest])
            largest = i;
    }
    const auto fault = [&](int row, const QString& field) {
        return problemAt(parser, ReferenceProblem::impossibleReflectance, row, field);
    };
    const bool percent = !values.empty() && values[largest] > kPercentReflectanceAbove;
    if (percent && rows.size() > 1) {
        bool othersAreFractions = true;
        for (size_t i = 0; i < values.size() && othersAreFractions; ++i)
            othersAreFractions = i / perSample == largest / perSample || values[i] <= kReflectanceLimit;
        if (othersAreFractions)
            return fault(rows[largest / perSample], deciding[int(largest % perSample)]);
    }
    const double scale = percent ? 0.01 : 1.0;
    const auto possible = [&](double v) {
        return v * scale >= -kReflectanceTolerance && v * scale <= kReflectanceLimit;
    };
    for (size_t i = 0; i < values.size(); ++i)
        if (!possible(values[i]))
            return fault(rows[i / perSample], deciding[int(i % perSample)]);
    QStringList others;
    for (const QString& field : all)
        if (!deciding.contains(field))
            others << field;
    for (int row : rows) {
        for (const QString& field : others) {
            double v = 0.0;
            if (!numberAt(parser, row, field, v, problem))
                return problem;
            if (!possible(v))
                return fault(row, field);
        }
    }
    return problem;
}

} // namespace

QString referenceSampleName(const TessaroFile_Parser& parser, int row)
{
    QString name = parser.namedValue(row, QStringLiteral("SAMPLE_LOC"));
    if (name.isEmpty())
        name = parser.namedValue(row, QStringLiteral("SAMPLE_NAME"));
    if (name.isEmpty())
        name = parser.namedValue(row, QStringLiteral("SAMPLE_ID"));
    return name;
}

ReferenceColumns referenceColumns(TessaroFile_Parser& parser)
{
    ReferenceColumns columns;
    const QStringList fields = parser.columnsInOrder();
    columns.spectralPrefix = spectralPrefixOf(fields);
    if (!columns.spectralPrefix.isEmpty()) {
        columns.range = spectralRange(parser, columns.spectralPrefix);
        if (columns.range.usable) {
            columns.kind = ReferenceKind::spectral;
            return columns;
        }
        // Spectra whose wavelengths do not lie on one regular grid (such as
        // 405, 415, ... nm) cannot be read; the file's other colour values
        // stand in for them, and the user is told.
        columns.kind = tristimulusKind(parser);
        if (columns.kind == ReferenceKind::none) {
            columns.spectraNote = QStringLiteral("Spectral data left out: its wavelengths lie on no regular grid, "
                                                 "and the file holds no XYZ or Lab values.");
            columns.problem.kind = ReferenceProblem::spectraOffGrid;
        } else {
            columns.spectraNote = QStringLiteral("Spectral data left out: its wavelengths lie on no regular grid; "
                                                 "the file's %1 values are used.")
                                      .arg(columns.kind == ReferenceKind::xyz ? QStringLiteral("XYZ")
                                                                              : QStringLiteral("Lab"));
        }
        return columns;
    }
    columns.kind = tristimulusKind(parser);
    if (columns.kind != ReferenceKind::none)
        return columns;
    // A triple given in part says what it lacks; L*a*b*, the more common,
    // first.
    const bool lab = hasFieldStarting(fields, "LAB_");
    if (lab || hasFieldStarting(fields, "XYZ_")) {
        columns.problem.kind = ReferenceProblem::missingFields;
        columns.problem.field = missingOf(parser, lab ? labFields() : xyzFields()).join(QStringLiteral(", "));
    } else {
        columns.problem.kind = ReferenceProblem::noColourFields;
    }
    return columns;
}

ReferenceProblem referenceLayoutProblem(const TessaroFile_Parser& parser, const ReferenceColumns& columns)
{
    if (columns.problem.found())
        return columns.problem;
    ReferenceProblem problem;
    if (parser.numberOfSets() <= 0)
        problem.kind = ReferenceProblem::noSamples;
    else if (parser.misfitRow() >= 0)
        problem = misfitRowProblem(parser);
    else if (columns.kind == ReferenceKind::none)
        problem.kind = ReferenceProblem::noColourFields;
    return problem;
}

ReferenceProblem checkReferenceSamples(const TessaroFile_Parser& parser, const ReferenceColumns& columns,
                                       const std::vector<int>& rows)
{
    ReferenceProblem problem = referenceLayoutProblem(parser, columns);
    if (problem.found())
        return problem;

    // The fields the load reads first, then every other colour field.
    QStringList read;
    if (columns.kind == ReferenceKind::spectral) {
        const SpectralRange& range = columns.range;
        for (int nm = range.start; nm <= range.end; nm += range.step)
            read << columns.spectralPrefix + QString::number(nm);
        const QStringList missing = missingOf(parser, read);
        if (!missing.isEmpty()) {
            problem.kind = ReferenceProblem::missingFields;
            problem.field = missing.mid(0, kFieldsNamed).join(QStringLiteral(", "));
            return problem;
        }
    }
    const QStringList spectral = spectralFieldsOf(parser, columns.spectralPrefix);
    const bool labFirst = columns.kind == ReferenceKind::lab;
    if (columns.kind == ReferenceKind::spectral)
        problem = checkSpectra(parser, rows, read, spectral);
    if (!problem.found())
        problem = checkTristimulus(parser, rows, labFirst);
    if (!problem.found())
        problem = checkTristimulus(parser, rows, !labFirst);
    if (!problem.found() && columns.kind != ReferenceKind::spectral && !spectral.isEmpty())
        problem = checkSpectra(parser, rows, QStringList(), spectral);
    return problem;
}

QString fieldAsWritten(const TessaroFile_Parser& parser, const QByteArray& original, const QString& field)
{
    const int column = parser.columnIndex(field);
    if (column < 0)
        return field;
    // The words between BEGIN_DATA_FORMAT and END_DATA_FORMAT of the file.
    static const QByteArray formatBegins = QByteArrayLiteral("BEGIN_DATA_FORMAT");
    const int begin = original.indexOf(formatBegins);
    const int first = begin + formatBegins.size();
    const int end = begin < 0 ? -1 : original.indexOf("END_DATA_FORMAT", first);
    if (end < 0)
        return field;
    QStringList written;
    for (const QByteArray& word : original.mid(first, end - first).simplified().split(' ')) {
        QByteArray name = word;
        if (name.startsWith('"') && name.endsWith('"') && name.size() >= 2)
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            written << QString::fromLatin1(name);
    }
    if (written.size() != parser.columnsInOrder().size() || column >= written.size())
        return field;
    return written.at(column);
}

ReferenceProblem unreadableReference(const TessaroFile_Parser& parser)
{
    if (parser.misfitRow() >= 0)
        return misfitRowProblem(parser);
    ReferenceProblem problem;
    // The parser refuses a set count of 0 with words of its own.
    if (parser.numberOfSets() == 0) {
        problem.kind = ReferenceProblem::noSamples;
        return problem;
    }
    problem.kind = ReferenceProblem::unreadable;
    const QStringList messages = parser.errorText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    problem.detail = messages.isEmpty() ? QString() : messages.last().trimmed();
    return problem;
}

namespace {

ReferenceProblem unopenedProblem(ReferenceProblem::Unopened why, const QString& detail = QString())
{
    ReferenceProblem problem;
    problem.kind = ReferenceProblem::unopened;
    problem.reason = why;
    problem.detail = detail;
    return problem;
}

// What a file that is no regular file is.
ReferenceProblem::Unopened kindOfNonRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return ReferenceProblem::isFolder;
    if (S_ISFIFO(mode))
        return ReferenceProblem::isFifo;
    if (S_ISSOCK(mode))
        return ReferenceProblem::isSocket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return ReferenceProblem::isDevice;
    return ReferenceProblem::notRegular;
}

ReferenceProblem problemOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return unopenedProblem(ReferenceProblem::noSuchFile);
    case EACCES:
    case EPERM:
        return unopenedProblem(ReferenceProblem::noPermission);
    case EISDIR:
        return unopenedProblem(ReferenceProblem::isFolder);
    case ENXIO:
        return unopenedProblem(ReferenceProblem::notRegular);
    default:
        return unopenedProblem(ReferenceProblem::readFailed, QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace

ReferenceProblem referenceFileProblem(const QString& path, qint64 limit)
{
    if (path.isEmpty())
        return unopenedProblem(ReferenceProblem::noSuchFile);
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return problemOfErrno(errno);
    if (!S_ISREG(info.st_mode))
        return unopenedProblem(kindOfNonRegular(info.st_mode));
    if (info.st_size > limit)
        return unopenedProblem(ReferenceProblem::tooLarge);
    return ReferenceProblem();
}

ReferenceProblem readReferenceFile(const QString& path, QByteArray& bytes, qint64 limit)
{
    bytes.clear();
    const ReferenceProblem before = referenceFileProblem(path, limit);
    if (before.found())
        return before;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};

    // The file may have become another thing since: the open does not wait
    // for a writer, and what it opened must still be a regular file.
    int fd = -1;
    do
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return problemOfErrno(errno);
    ReferenceProblem problem;
    if (::fstat(fd, &info) != 0)
        problem = problemOfErrno(errno);
    else if (!S_ISREG(info.st_mode))
        problem = unopenedProblem(kindOfNonRegular(info.st_mode));
    else if (info.st_size > limit)
        problem = unopenedProblem(ReferenceProblem::tooLarge);
    if (!problem.found()) {
        // At most one byte past the limit: a file growing while it is read
        // is refused as too large.
        QByteArray buffer;
        buffer.resize(int(std::min<qint64>(limit, info.st_size) + 1));
        qint64 total = 0;
        for (;;) {
            if (total == buffer.size()) {
                if (total > limit)
                    break;
                buffer.resize(int(std::min<qint64>(limit + 1, qint64(buffer.size()) * 2)));
            }
            const ssize_t n = ::read(fd, buffer.data() + total, size_t(buffer.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = problemOfErrno(errno);
                break;
            }
            if (n == 0)
                break;
            total += n;
        }
        if (!problem.found() && total > limit)
            problem = unopenedProblem(ReferenceProblem::tooLarge);
        if (!problem.found()) {
            buffer.resize(int(total));
            bytes = buffer;
        }
    }
    ::close(fd);
    return problem;
}

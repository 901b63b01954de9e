/*
 * Loads a spectrum from a CGATS file and serves it by sample index. loadFromFile parses the whole
 * file, takes the wavelength grid from the column names, checks that the grid has no gaps and
 * averages each wavelength over all rows. The members are replaced only after every check has
 * passed, so the accessors keep answering from the earlier spectrum when a load fails.
 */
#include "charts/Illuminant.h"

#include "charts/ISO12642_QFile_Scanner.h"
#include "charts/PatchIF.h"
#include "charts/TessaroFile_Parser.h"
#include "colour/CNumbers.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <climits>

namespace {

// The wavelength after the prefix, read as the C library's atoi does.
long long wavelengthOf(const QString& name, int prefixLength)
{
    // Reading stops at the first character that is no digit, so "380nm" gives 380; a rest without
    // digits gives 0.
    const QByteArray rest = name.mid(prefixLength).toLatin1();
    size_t i = 0;
    while (i < size_t(rest.size()) && (rest[int(i)] == ' ' || rest[int(i)] == '\t'))
        ++i;
    size_t j = i;
    if (j < size_t(rest.size()) && (rest[int(j)] == '+' || rest[int(j)] == '-'))
        ++j;
    while (j < size_t(rest.size()) && rest[int(j)] >= '0' && rest[int(j)] <= '9')
        ++j;
    long long nm = 0;
    if (!parseInteger(std::string_view(rest.constData() + i, j - i), nm))
        nm = 0;
    return nm;
}

} // namespace

std::unique_ptr<Illuminant> createIlluminant()
{
    return std::make_unique<Illuminant>();
}

Illuminant::~Illuminant()
{
    qDebug("Name des Illuminant: %s", name_.toLatin1().constData());
}

void Illuminant::range(int32_t& start, int32_t& end, int32_t& step) const
{
    // Goes through the accessors, not the members, so all three are 0 while there are no values.
    start = this->start();
    end = this->end();
    step = this->step();
}

double Illuminant::value(int32_t i) const
{
    if (values_.empty() || i < 0 || size_t(i) >= values_.size())
        return 0.0;
    // The sum is formed in 64 bits because start plus i times step could overflow int32_t. With
    // 380-730/10, index 35 is 730 and the last one in range.
    return int64_t(start_) + int64_t(i) * step_ <= end_ ? values_[size_t(i)] : 0.0;
}

int Illuminant::loadFromFile(const QString& path, QString& message)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return loadCannotOpen;
    // The scanner reads from the file and the parser from the scanner, so they are declared in
    // this order and destroyed in reverse.
    ISO12642_QFile_Scanner scanner(&file);
    TessaroFile_Parser parser(&scanner);
    if (parser.parse() != 0) {
        message = parser.errorText();
        return loadParseError;
    }
    // Also keeps the division by the number of sets below from dividing by zero.
    if (parser.numberOfSets() <= 0)
        return loadNoData;

    const QStringList fields = parser.columnNames();
    qDebug("columns: %s", fields.join(QLatin1Char(',')).toLatin1().constData());

    // Order matters: "SPECTRAL_NM_" must come before "SPECTRAL_", or SPECTRAL_NM_380 would match
    // the shorter prefix and its rest "NM_380" would read as 0.
    static const char* const prefixes[] = {"R_", "nm", "SPECTRAL_NM_", "SPECTRAL_"};
    QString prefix;
    long long lowest = LLONG_MAX;
    long long highest = LLONG_MIN;
    long long step = 1000;
    for (const QString& field : fields) {
        if (parser.columnIndex(field) < 0)
            continue;
        // The first column that matches fixes the prefix for the whole file; columns with another
        // prefix are then ignored.
        if (prefix.isEmpty()) {
            for (const char* p : prefixes) {
                if (field.startsWith(QLatin1String(p))) {
                    prefix = QLatin1String(p);
                    break;
                }
            }
        }
        if (prefix.isEmpty() || !field.startsWith(prefix))
            continue;
        const long long nm = wavelengthOf(field, prefix.size());
        // The step is the smallest distance above the lowest wavelength so far: 380, 390, 400 give
        // 10, as the later 20 is larger. A single column leaves it at 1000 and yields one sample.
        if (lowest != LLONG_MAX && nm - lowest > 0 && nm - lowest < step)
            step = nm - lowest;
        lowest = std::min(lowest, nm);
        highest = std::max(highest, nm);
    }
    if (highest < lowest)
        return loadNoSpectrum;
    // A grid without a forward step, or wider than any spectrum, is no
    // spectrum: refuse it before walking it.
    if (step <= 0 || lowest < INT32_MIN || highest > INT32_MAX || (highest - lowest) / step + 1 > kMaxSpectrumSamples) {
        message = QStringLiteral("spectral range %1-%2/%3 nm refused").arg(lowest).arg(highest).arg(step);
        return loadNoSpectrum;
    }

    QString missing;
    // Names are rebuilt from the numbers, so each grid point needs a column spelled exactly so.
    // With R_380, R_390 and R_410 the step is 10 and R_400 is reported missing.
    for (long long nm = lowest; nm <= highest; nm += step) {
        const QString name = prefix + QString::number(nm);
        if (parser.columnIndex(name) < 0)
            missing += QLatin1Char(' ') + name;
    }
    if (!missing.isEmpty()) {
        message = missing;
        return loadMissingWavelengths;
    }

    std::vector<double> values;
    const int sets = parser.numberOfSets();
    for (long long nm = lowest; nm <= highest; nm += step) {
        const QString name = prefix + QString::number(nm);
        double sum = 0.0;
        for (int row = 0; row < sets; ++row) {
            const QByteArray text = parser.namedValue(row, name).trimmed().toLatin1();
            double v = 0.0;
            // A text without a readable number counts as 0 and still takes part in the mean: "0.4"
            // and "x" give 0.2.
            if (parseDoublePrefix(std::string_view(text.constData(), size_t(text.size())), v) == 0)
                v = 0.0;
            sum += v;
        }
        values.push_back(sum / sets);
    }
    values_ = std::move(values);
    // The casts lose nothing, since the range check above has refused wavelengths outside int32_t.
    start_ = int32_t(lowest);
    end_ = int32_t(highest);
    step_ = int32_t(step);
    message = QStringLiteral("%1-%2/%3 nm").arg(start_).arg(end_).arg(step_);
    qDebug("ciespace: %s", message.toLatin1().constData());
    return loadOk;
}

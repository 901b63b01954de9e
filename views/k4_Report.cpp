#include "views/k4_Report.h"

#include "views/QualityControl.h"
#include "views/k4_ReportTemplate.h"

#include "colour/AtomicFile.h"

#include <QFile>
#include <QLocale>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>

namespace {

QString fixed(double v)
{
    return QString::number(v, 'f', 2);
}

QString rgbText(const LabTriple& rgb)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(qRound(255 * rgb[0])).arg(qRound(255 * rgb[1])).arg(qRound(255 * rgb[2]));
}

// "%g" with six significant digits.
QString general(double v)
{
    return QString::number(v, 'g', 6);
}

bool isSet(int32_t numerator, int32_t denominator)
{
    return ExifInfo::isRationalSet(numerator, denominator);
}

QString exposureTime(const ExifInfo& e)
{
    int32_t n = e.exposureTimeNum, d = e.exposureTimeDen;
    if (!isSet(n, d)) {
        if (!isSet(e.shutterSpeedNum, e.shutterSpeedDen))
            return QStringLiteral("?");
        // The shutter-speed value is an APEX value: time = 2^-value seconds.
        const double t = std::exp2(-double(e.shutterSpeedNum) / e.shutterSpeedDen);
        return t < 1 ? QStringLiteral("1/%1").arg(qRound(1 / t)) : general(t);
    }
    if (d == 1)
        return QString::number(n);
    if (d < 10000)
        return QStringLiteral("%1/%2").arg(n).arg(d);
    return general(double(n) / d);
}

QString fStop(const ExifInfo& e)
{
    if (isSet(e.fNumberNum, e.fNumberDen))
        return e.fNumberDen == 1 ? QString::number(e.fNumberNum) : general(double(e.fNumberNum) / e.fNumberDen);
    if (!isSet(e.apertureNum, e.apertureDen))
        return QStringLiteral("?");
    // The aperture value is an APEX value: f-number = 2^(value / 2), shown to a tenth.
    const double n = std::exp2(double(e.apertureNum) / e.apertureDen / 2);
    return general(std::round(n * 10) / 10);
}

QString focalLength(const ExifInfo& e)
{
    if (!isSet(e.focalLengthNum, e.focalLengthDen))
        return QStringLiteral("?");
    return e.focalLengthDen == 1 ? QString::number(e.focalLengthNum)
                                 : general(double(e.focalLengthNum) / e.focalLengthDen);
}

QString isoSpeed(const ExifInfo& e)
{
    return e.isoSpeed < 1 ? QStringLiteral("?") : QString::number(e.isoSpeed);
}

QString perShot(const QList<ExifInfo>& shots, const std::function<QString(const ExifInfo&)>& format)
{
    QStringList parts;
    for (const ExifInfo& e : shots)
        parts << format(e);
    return parts.join(QStringLiteral(", "));
}

QString summaryValue(const DeltaESummary& s, const QString& figure)
{
    if (figure == QLatin1String("AVERAGE"))
        return fixed(s.mean);
    if (figure == QLatin1String("PEAK"))
        return fixed(s.peak);
    return fixed(s.stdDev);
}

QString deltaEHeading(int32_t type)
{
    switch (type) {
    case 0: return k4_Report::tr("∆E 76");
    case 1: return k4_Report::tr("∆E 94");
    case 2: return k4_Report::tr("∆E 2000");
    case 3: return k4_Report::tr("∆E 2000L");
    default: return k4_Report::tr("∆E");
    }
}

} // namespace

k4_Report::k4_Report(int32_t deltaEType, const QDate& date) : statistics_(deltaEType)
{
    labels_[QStringLiteral("PAGE_HEADING_CTRL")] =
        tr("Tessaro ombrel Profile Report") + QStringLiteral(" - ") + QLocale().toString(date, QLocale::LongFormat);
    labels_[QStringLiteral("CAMERA_HEADER_LABEL")] = tr("Camera Model:");
    labels_[QStringLiteral("TARGET_HEADER_LABEL")] = tr("Target File Name:");
    labels_[QStringLiteral("EXPTIM_HEADER_LABEL")] = tr("Exposure Time:");
    labels_[QStringLiteral("F_STOP_HEADER_LABEL")] = tr("f-stop:");
    labels_[QStringLiteral("ISOSPD_HEADER_LABEL")] = tr("ISO Speed:");
    labels_[QStringLiteral("FOCLEN_HEADER_LABEL")] = tr("Focal Length:");
    labels_[QStringLiteral("PROFILE_HEADER_LABEL")] = tr("Profile Name:");
    labels_[QStringLiteral("PROFTYPE_HEADER_LABEL")] = tr("Profile Type:");
    labels_[QStringLiteral("DELTAE_DELTAE_HEADER_LABEL")] = deltaEHeading(deltaEType);
    labels_[QStringLiteral("AVERAGE_DELTAE_HEADER_LABEL")] = tr("Average");
    labels_[QStringLiteral("PEAK_DELTAE_HEADER_LABEL")] = tr("Peak");
    labels_[QStringLiteral("STDDEV_DELTAE_HEADER_LABEL")] = tr("Std.Dev.");
    labels_[QStringLiteral("DELTAE_ALL_LABEL")] = tr("All");
    labels_[QStringLiteral("DELTAE_WHITE_LABEL")] = tr("Uniformity");
    labels_[QStringLiteral("DELTAE_BLACK_LABEL")] = tr("Reflection");
    labels_[QStringLiteral("TARGET_PTABLE_HEADER_LABEL")] = tr("Target");
    labels_[QStringLiteral("CAMERA_PTABLE_HEADER_LABEL")] = tr("Camera");
    labels_[QStringLiteral("MEAS_PTABLE_HEADER_LABEL")] = tr("Profile");
    labels_[QStringLiteral("COLDIFF_PTABLE_HEADER_LABEL")] = tr("Color Difference");
    labels_[QStringLiteral("FIELDID_PTABLE_HEADER_LABEL")] = tr("ID");
    labels_[QStringLiteral("FNAME_PTABLE_HEADER_LABEL")] = tr("Name");
    labels_[QStringLiteral("REF_PTABLE_HEADER_LABEL")] = tr("Reference");

    const QString passed = QStringLiteral("QC_PASSED_MESSAGE_"), failed = QStringLiteral("QC_FAILED_MESSAGE_");
    // The three version-2 methods are named by the method's own name.
    labels_[passed + QStringLiteral("MetaV2ExLight")] = qcMethodName(qcMetamorfozeV2ExtraLight) + tr(" passed");
    labels_[passed + QStringLiteral("MetaV2Light")] = qcMethodName(qcMetamorfozeV2Light) + tr(" passed");
    labels_[passed + QStringLiteral("MetaV2Full")] = qcMethodName(qcMetamorfozeV2Full) + tr(" passed");
    labels_[passed + QStringLiteral("MetaExLight")] = tr("Metamorfoze Extra Light passed");
    labels_[passed + QStringLiteral("MetaLight")] = tr("Metamorfoze Light passed");
    labels_[passed + QStringLiteral("MetaFull")] = tr("Metamorfoze Full passed");
    labels_[passed + QStringLiteral("FADGI")] = tr("FADGI passed");
    labels_[passed + QStringLiteral("ISO_A")] = tr("ISO/TS19264 Level A passed");
    labels_[passed + QStringLiteral("ISO_B")] = tr("ISO/TS19264 Level B passed");
    labels_[passed + QStringLiteral("ISO_C")] = tr("ISO/TS19264 Level C passed");
    labels_[passed + QStringLiteral("CUSTOM")] = tr("Custom QC passed");
    labels_[failed + QStringLiteral("MetaV2ExLight")] = tr("Metamorfoze V2 Extra Light failed");
    labels_[failed + QStringLiteral("MetaV2Light")] = tr("Metamorfoze V2 Light failed");
    labels_[failed + QStringLiteral("MetaV2Full")] = tr("Metamorfoze V2 Full failed");
    labels_[failed + QStringLiteral("MetaExLight")] = tr("Metamorfoze Extra Light failed");
    labels_[failed + QStringLiteral("MetaLight")] = tr("Metamorfoze Light failed");
    labels_[failed + QStringLiteral("MetaFull")] = tr("Metamorfoze Full failed");
    labels_[failed + QStringLiteral("FADGI")] = tr("FADGI failed");
    labels_[failed + QStringLiteral("ISO_A")] = tr("ISO/TS19264 Level A failed");
    labels_[failed + QStringLiteral("ISO_B")] = tr("ISO/TS19264 Level B failed");
    labels_[failed + QStringLiteral("ISO_C")] = tr("ISO/TS19264 Level C failed");
    labels_[failed + QStringLiteral("CUSTOM")] = tr("Custom QCfailed");
}

void k4_Report::setStatistics(const QcStatistics& statistics)
{
    statistics_ = statistics;
}

bool k4_Report::isPlaceholderChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

QString k4_Report::substitute(const QString& text, int rowNumber, const QcPatchRow* row) const
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i++);
        if (c != QLatin1Char('$')) {
            out += c;
            continue;
        }
        if (i >= n || !isPlaceholderChar(text.at(i))) {
            // A lone dollar stays, and so does the character after it, even a "$".
            out += c;
            if (i < n)
                out += text.at(i++);
            continue;
        }
        const int start = i;
        while (i < n && isPlaceholderChar(text.at(i)))
            ++i;
        out += placeholderValue(text.mid(start, i - start), rowNumber, row);
        // The character after a key is plain text, even a "$".
        if (i < n)
            out += text.at(i++);
    }
    return out;
}

QString k4_Report::placeholderValue(const QString& key, int rowNumber, const QcPatchRow* row) const
{
    const QcStatistics& s = statistics_;
    if (key == QLatin1String("COLUMN")) {
        const QString parity = rowNumber % 2 ? QStringLiteral("odd") : QStringLiteral("even");
        return s.qcShown && row && !row->passed ? parity + QStringLiteral("failed") : parity;
    }
    if (key == QLatin1String("CAMERANAME"))
        return s.cameraName.toHtmlEscaped();
    if (key == QLatin1String("TARGETFILENAME"))
        return s.targetFiles.join(QStringLiteral(", ")).toHtmlEscaped();
    if (key == QLatin1String("EXPOSURETIME"))
        return perShot(s.exposures, exposureTime);
    if (key == QLatin1String("FSTOPS"))
        return perShot(s.exposures, fStop);
    if (key == QLatin1String("ISOSPEED"))
        return perShot(s.exposures, isoSpeed);
    if (key == QLatin1String("FOCALLENGTH"))
        return perShot(s.exposures, focalLength);
    if (key == QLatin1String("PROFILENAME"))
        return s.profileName.toHtmlEscaped();
    if (key == QLatin1String("PROFILETYPE"))
        return s.profileType.toHtmlEscaped();
    for (const char* figure : {"AVERAGE", "PEAK", "STDDEV"}) {
        const QString prefix = QLatin1String(figure) + QStringLiteral("_DELTAE_");
        if (key == prefix + QLatin1String("ALL"))
            return summaryValue(s.allSummary, QLatin1String(figure));
        if (key == prefix + QLatin1String("WHITE"))
            return summaryValue(s.uniformitySummary, QLatin1String(figure));
        if (key == prefix + QLatin1String("BLACK"))
            return summaryValue(s.reflectionSummary, QLatin1String(figure));
    }
    static const char* const deviceNames[] = {QT_TR_NOOP("R %"), QT_TR_NOOP("G %"), QT_TR_NOOP("B %")};
    static const char* const labNames[] = {QT_TR_NOOP("L*"), QT_TR_NOOP("a*"), QT_TR_NOOP("b*")};
    for (int i = 0; i < 3; ++i) {
        if (key == QStringLiteral("DEVICECOLORNAME_%1").arg(i + 1))
            return tr(deviceNames[i]).toHtmlEscaped();
        if (key == QStringLiteral("REF_MEASCOLORNAME_%1").arg(i + 1))
            return tr(labNames[i]).toHtmlEscaped();
    }
    if (key == QLatin1String("CDT")) {
        switch (s.deltaEType) {
        case 0: return QStringLiteral("ab");
        case 1: return QStringLiteral("94");
        case 2: return QStringLiteral("00");
        case 3: return QStringLiteral("00 (SL=1)");
        default: qDebug("report: unknown color tolerance model!"); return QStringLiteral("E?");
        }
    }
    const auto label = labels_.constFind(key);
    if (label != labels_.constEnd())
        return label->toHtmlEscaped();
    return row ? rowValue(key, *row) : QString();
}

QString k4_Report::rowValue(const QString& key, const QcPatchRow& row) const
{
    if (key == QLatin1String("PATCH_REFERENCE_DEVICECOLOR"))
        return rgbText(row.referenceRgb);
    if (key == QLatin1String("PATCH_MEASURED_DEVICECOLOR"))
        return rgbText(row.measuredRgb);
    if (key == QLatin1String("PATCH_INDEX"))
        return QString::number(row.index);
    if (key == QLatin1String("PATCH_COLORNAME"))
        return row.name.toHtmlEscaped();
    if (key == QLatin1String("PATCH_DELTA_E"))
        return fixed(row.deltaE);
    if (key == QLatin1String("PATCH_TOLERANCEBAR_COLOR_FULL")) {
        const QColor& c = row.toleranceColor;
        const QString colour = QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
        return QStringLiteral("<span style=\"background: %1; color: %1;\">").arg(colour);
    }
    if (key == QLatin1String("PATCH_GAIN_MOD"))
        return fixed(row.gainMod);
    if (key == QLatin1String("PATCH_GAIN_MOD_PARTNER"))
        return row.gainModPartner.toHtmlEscaped();
    static const char axes[] = {'L', 'A', 'B'};
    for (int i = 0; i < 3; ++i) {
        if (key == QStringLiteral("PATCH_DEVICECOLOR_%1").arg(i + 1))
            return fixed(row.deviceValues[size_t(i)] * 100);
        if (key == QStringLiteral("PATCH_REFERENCE_LAB_%1").arg(QLatin1Char(axes[i])))
            return fixed(row.referenceLab[size_t(i)]);
        if (key == QStringLiteral("PATCH_MEASURED_LAB_%1").arg(QLatin1Char(axes[i])))
            return fixed(row.measuredLab[size_t(i)]);
    }
    const struct {
        const char* key;
        double value;
    } deltas[] = {{"PATCH_DELTA_L", row.deltaL}, {"PATCH_DELTA_A", row.deltaA}, {"PATCH_DELTA_B", row.deltaB},
                  {"PATCH_DELTA_C", row.deltaC}, {"PATCH_DELTA_H", row.deltaH}, {"PATCH_DELTA_AB", row.deltaAB}};
    for (const auto& d : deltas)
        if (key == QLatin1String(d.key))
            return fixed(d.value);
    return QString();
}

QString k4_Report::text() const
{
    QString head = reportHeadTemplate();
    head.replace(QStringLiteral("$FORWHAT"), QStringLiteral("-print"));
    QString page = substitute(head, 0, nullptr);
    // Rows of several charts (a job of two charts, or of one chart in two
    // lights) go under a line that names the chart: their ids and names repeat.
    const QList<QcPatchRow>& rows = statistics_.patches;
    const bool severalCharts = std::any_of(rows.begin(), rows.end(), [&rows](const QcPatchRow& row) {
        return row.chart != rows.first().chart;
    });
    const QString chartLabel = label(QStringLiteral("TARGET_PTABLE_HEADER_LABEL")) + QStringLiteral(": ");
    int number = 0;
    const QString* chart = nullptr;
    for (const QcPatchRow& row : rows) {
        ++number;
        if (severalCharts && (!chart || row.chart != *chart)) {
            page += reportChartRow((chartLabel + row.chart).toHtmlEscaped());
            chart = &row.chart;
        }
        page += substitute(reportRowTemplate(row.isNeutral && row.hasGainMod), number, &row);
    }
    QString verdict;
    const QString method = qcMethodReportKey(statistics_.qcMethod);
    if (statistics_.qcShown && !method.isEmpty())
        verdict = (statistics_.qcPassed ? QStringLiteral("QC_PASSED_MESSAGE_") : QStringLiteral("QC_FAILED_MESSAGE_")) +
                  method;
    page += substitute(reportTailTemplate(verdict), 0, nullptr);
    page += reportEndTemplate();
    return page;
}

QString k4_Report::reportPath(const QString& chosen)
{
    static const QString pdf = QStringLiteral(".pdf");
    if (chosen.endsWith(pdf, Qt::CaseSensitive))
        return chosen.left(chosen.size() - pdf.size()) + QStringLiteral(".html");
    return chosen;
}

bool k4_Report::write(const QString& path, int* errorNumber) const
{
    if (path.isEmpty()) {
        if (errorNumber)
            *errorNumber = EINVAL;
        return false;
    }
    return writeFileAtomically(QFile::encodeName(reportPath(path)).toStdString(), text().toUtf8().toStdString(),
                               nullptr, errorNumber);
}

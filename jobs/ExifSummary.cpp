#include "jobs/ExifSummary.h"

#include "colour/CNumbers.h"
#include "jobs/JobXmlText.h"

#include <cmath>

namespace {

QString general(double value)
{
    return QString::fromStdString(formatGeneral(value, 6));
}

// One decimal, without a trailing ".0" ("5.6", "11").
QString oneDecimal(double value)
{
    QString text = QString::fromStdString(formatFixed(value, 1));
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

void addLine(QString& xml, const char* tag, const QString& value)
{
    if (!value.isEmpty())
        xml += xmlElementLine(2, QLatin1String(tag), value);
}

} // namespace

QString exposureTimeText(int32_t numerator, int32_t denominator)
{
    if (!ExifInfo::isRationalSet(numerator, denominator))
        return QString();
    if (denominator == 1)
        return QString::number(numerator);
    if (denominator > 9999)
        return general(double(numerator) / double(denominator));
    return QStringLiteral("%1/%2").arg(numerator).arg(denominator);
}

QString fNumberText(int32_t numerator, int32_t denominator)
{
    if (!ExifInfo::isRationalSet(numerator, denominator))
        return QString();
    if (denominator == 1)
        return QString::number(numerator);
    return general(double(numerator) / double(denominator));
}

// The APEX values are logarithms: converted, not printed as they stand, so
// the summary gives seconds and f-numbers like the fields beside them.
QString apexExposureTimeText(int32_t numerator, int32_t denominator)
{
    if (!ExifInfo::isRationalSet(numerator, denominator))
        return QString();
    const double seconds = std::exp2(-double(numerator) / double(denominator));
    if (!std::isfinite(seconds) || seconds <= 0.0 || seconds > 1e9)
        return QString();
    if (seconds < 0.25001) {
        const double reciprocal = std::floor(0.5 + 1.0 / seconds);
        if (reciprocal > 2e9)
            return QString();
        return QStringLiteral("1/") + QString::number(qint64(reciprocal));
    }
    return oneDecimal(seconds);
}

QString apexFNumberText(int32_t numerator, int32_t denominator)
{
    if (!ExifInfo::isRationalSet(numerator, denominator))
        return QString();
    const double f = std::exp2(double(numerator) / double(denominator) / 2.0);
    if (!std::isfinite(f) || f <= 0.0 || f > 1e9)
        return QString();
    return oneDecimal(f);
}

QString exifSummaryXml(const QVector<ShotExif>& shots)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<imageInfos>\n");
    for (const ShotExif& shot : shots) {
        const ExifInfo& e = shot.exif;
        const QString shutter = apexExposureTimeText(e.shutterSpeedNum, e.shutterSpeedDen);
        const QString aperture = apexFNumberText(e.apertureNum, e.apertureDen);
        QString exposure = exposureTimeText(e.exposureTimeNum, e.exposureTimeDen);
        if (exposure.isEmpty())
            exposure = shutter; // a shot that gives only the APEX value
        QString fNumber = fNumberText(e.fNumberNum, e.fNumberDen);
        if (fNumber.isEmpty())
            fNumber = aperture;

        xml += QLatin1String("\t<image>\n");
        addLine(xml, "fileName", shot.fileName);
        addLine(xml, "exposureTime", exposure);
        addLine(xml, "shutterSpeed", shutter);
        addLine(xml, "fNumber", fNumber);
        addLine(xml, "aperture", aperture);
        if (e.isoSpeed != 0)
            addLine(xml, "isoSpeed", QString::number(e.isoSpeed));
        addLine(xml, "focalLength", fNumberText(e.focalLengthNum, e.focalLengthDen));
        xml += QLatin1String("\t</image>\n");
    }
    xml += QLatin1String("</imageInfos>\n");
    return xml;
}

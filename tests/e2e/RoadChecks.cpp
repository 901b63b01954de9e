#include "RoadChecks.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <lcms2.h>

namespace road {
namespace {

QByteArray signature(cmsUInt32Number s)
{
    QByteArray text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[i] = char((s >> (24 - 8 * i)) & 0xFF);
    return text;
}

} // namespace

IccFacts readIcc(const QByteArray& bytes)
{
    IccFacts facts;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    if (!profile)
        return facts;
    facts.deviceClass = signature(cmsGetDeviceClass(profile));
    facts.colourSpace = signature(cmsGetColorSpace(profile));
    facts.version = cmsGetProfileVersion(profile);
    cmsCloseProfile(profile);
    const std::vector<std::array<double, 3>> white = labOf(bytes, {{1.0, 1.0, 1.0}});
    if (!white.empty()) {
        facts.white = white.front();
        facts.opened = true;
    }
    return facts;
}

std::vector<std::array<double, 3>> labOf(const QByteArray& bytes, const std::vector<std::array<double, 3>>& device)
{
    std::vector<std::array<double, 3>> out;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    if (!profile)
        return out;
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t =
        cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (t) {
        out.resize(device.size());
        cmsDoTransform(t, device.data(), out.data(), cmsUInt32Number(device.size()));
        cmsDeleteTransform(t);
    }
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
    return out;
}

QString iccdumpProblem(const QString& iccdump, const QString& path)
{
    const testsupport::ToolResult r = testsupport::runTool(iccdump, {QStringLiteral("-v"), QStringLiteral("3"), path});
    const QString said = r.out + r.err;
    if (said.contains(QLatin1String("ICC V4 not supported")))
        return QString();
    if (r.exitCode != 0 || said.contains(QLatin1String("Error"), Qt::CaseInsensitive))
        return QString::fromStdString(r.transcript());
    return QString();
}

QString exiftoolValidationProblem(const QString& exiftool, const QString& path)
{
    const auto validate = [&](bool decodeLargeArrays) {
        QStringList arguments{QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"),
                              QStringLiteral("-validate"), QStringLiteral("-warning"), path};
        if (decodeLargeArrays)
            arguments.prepend(QStringLiteral("-m"));
        return testsupport::runTool(exiftool, arguments);
    };
    const testsupport::ToolResult r = validate(false);
    if (r.exitCode != 0)
        return QString::fromStdString(r.transcript());
    if (r.out.contains(QRegularExpression(QStringLiteral("Validate\\s*: OK"))) && !r.out.contains(QLatin1String("Warning")))
        return QString();
    // Only the large-array notes may stand, and only when the file
    // validates with the arrays decoded.
    static const QRegularExpression largeArrays(
        QStringLiteral("\\[Minor\\] (Ignoring \\S+ ProfileHueSatMapData\\d with excessive count|Not decoding some "
                       "large array\\(s\\)\\. Ignore minor errors to decode)"));
    for (const QString& line : r.out.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Warning")) && !line.contains(QLatin1String("Validate"))
            && !largeArrays.match(line).hasMatch())
            return QString::fromStdString(r.transcript());
    }
    const testsupport::ToolResult decoded = validate(true);
    if (decoded.exitCode != 0 || !decoded.out.contains(QRegularExpression(QStringLiteral("Validate\\s*: OK")))
        || decoded.out.contains(QLatin1String("Warning")))
        return QString::fromStdString(decoded.transcript());
    return QString();
}

QImage renderInChromium(const QString& chromium, const QString& htmlPath, const QString& pngPath)
{
    const QString profile = QFileInfo(pngPath).absolutePath() + QStringLiteral("/chromium-profile");
    const testsupport::ToolResult r = testsupport::runTool(
        chromium,
        {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
         QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
         QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
         QStringLiteral("--disable-sync"), QStringLiteral("--user-data-dir=") + profile,
         QStringLiteral("--hide-scrollbars"), QStringLiteral("--window-size=1200,1600"),
         QStringLiteral("--screenshot=") + pngPath, QUrl::fromLocalFile(htmlPath).toString()},
        90000);
    QDir(profile).removeRecursively();
    if (!r.started || r.timedOut)
        return QImage();
    return QImage(pngPath);
}

} // namespace road

#include "RoadChecks.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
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

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

quint32 bigEndian32(const QByteArray& bytes, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

namespace {

// What lcms2 complains about while it reads, with the error codes.
struct LcmsComplaints {
    QStringList said;
    QList<cmsUInt32Number> codes;
};

void collectComplaint(cmsContext context, cmsUInt32Number code, const char* text)
{
    auto* complaints = static_cast<LcmsComplaints*>(cmsGetContextUserData(context));
    complaints->said << QString::fromUtf8(text);
    complaints->codes << code;
}

} // namespace

QString lcmsProblem(const QByteArray& bytes)
{
    if (bytes.size() < 132)
        return QStringLiteral("shorter than a header and tag count");
    if (bigEndian32(bytes, 0) != quint32(bytes.size()))
        return QStringLiteral("the header says %1 bytes, the file has %2").arg(bigEndian32(bytes, 0)).arg(bytes.size());

    LcmsComplaints complaints;
    cmsContext context = cmsCreateContext(nullptr, &complaints);
    cmsSetLogErrorHandlerTHR(context, collectComplaint);
    QStringList problems;
    cmsHPROFILE profile = cmsOpenProfileFromMemTHR(context, bytes.constData(), cmsUInt32Number(bytes.size()));
    if (!profile) {
        problems << QStringLiteral("lcms2 does not open it");
    } else {
        // lcms2 leaves out of its directory, silently, a tag that does not
        // lie within the file.
        const cmsInt32Number count = cmsGetTagCount(profile);
        if (quint32(count) != bigEndian32(bytes, 128))
            problems << QStringLiteral("%1 tags listed, %2 lie within the file")
                            .arg(bigEndian32(bytes, 128))
                            .arg(count);
        for (cmsInt32Number i = 0; i < count; ++i) {
            const cmsTagSignature tag = cmsGetTagSignature(profile, cmsUInt32Number(i));
            const int before = complaints.codes.size();
            if (cmsReadTag(profile, tag))
                continue;
            // A private tag lcms2 does not know need only lie within the file;
            // a known tag that does not read (a type it does not take for that
            // tag says nothing) is a fault.
            const bool unknown = complaints.codes.size() == before + 1
                && complaints.codes.last() == cmsERROR_UNKNOWN_EXTENSION;
            if (unknown) {
                complaints.codes.removeLast();
                complaints.said.removeLast();
                const cmsUInt32Number size = cmsReadRawTag(profile, tag, nullptr, 0);
                QByteArray raw(int(size), '\0');
                if (size > 0 && cmsReadRawTag(profile, tag, raw.data(), size) == size)
                    continue;
            }
            problems << QStringLiteral("tag '%1' does not read").arg(QString::fromLatin1(signature(tag)));
        }
        // The ID is the MD5 digest of the bytes with the flags, the intent
        // and the ID itself zeroed (lcms2's own digest is of the profile as
        // lcms2 would write it again, which need not be these bytes).
        const QByteArray storedId = bytes.mid(84, 16);
        if (storedId != QByteArray(16, '\0')) {
            QByteArray zeroed = bytes;
            zeroed.replace(44, 4, QByteArray(4, '\0'));
            zeroed.replace(64, 4, QByteArray(4, '\0'));
            zeroed.replace(84, 16, QByteArray(16, '\0'));
            if (QCryptographicHash::hash(zeroed, QCryptographicHash::Md5) != storedId)
                problems << QStringLiteral("the profile ID does not match the bytes");
        }
        cmsCloseProfile(profile);
        if (labOf(bytes, {{0.5, 0.5, 0.5}}).empty())
            problems << QStringLiteral("no transform from device RGB to Lab");
    }
    problems << complaints.said;
    cmsDeleteContext(context);
    return problems.join(QStringLiteral("; "));
}

QString iccProblem(const QString& iccdump, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(path);
    const QByteArray bytes = file.readAll();
    if (bytes.size() > 8 && quint8(bytes.at(8)) >= 4)
        return lcmsProblem(bytes);
    const testsupport::ToolResult r = testsupport::runTool(iccdump, {QStringLiteral("-v"), QStringLiteral("3"), path});
    const QString said = r.out + r.err;
    if (r.exitCode != 0 || said.contains(QLatin1String("Error"), Qt::CaseInsensitive)
        || said.contains(QLatin1String("not supported")))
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

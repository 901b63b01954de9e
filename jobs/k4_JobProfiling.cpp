// Starting a profiling run from a job: the charts' sampled patches written as
// the engine's two data files, what the run needs gathered and copied, and
// the run handed to the profiling manager. Where the profile goes.
#include "jobs/k4_Job.h"

#include "app/Config.h"
#include "charts/Illuminant.h"
#include "colour/CIEColorimetry.h"
#include "framework/tSRO_ProfileFolders.h"
#include "jobs/ProfilingFiles.h"
#include "jobs/ProfilingJob.h"
#include "jobs/ReferenceFit.h"
#include "jobs/k4_ProfilingThreadMgr.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A text into a fixed field of the engine's target table, cut between
// characters.
void copyText(char (&field)[kEngineTextSize], const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > kEngineTextSize - 1) {
        int n = kEngineTextSize - 1;
        while (n > 0 && (uchar(bytes.at(n)) & 0xC0) == 0x80)
            --n;
        bytes.truncate(n);
    }
    std::memset(field, 0, sizeof field);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

bool hasSampledPatch(const Target& model)
{
    for (int32_t row = 0; row < model.rows(); ++row)
        for (int32_t column = 0; column < model.columns(); ++column)
            if (const Patch* patch = model.patchAt(column, row); patch && patch->channelCount() != 0)
                return true;
    return false;
}

// The viewing illuminant: a standard illuminant by its code, else the
// spectrum of the custom illuminant file; none when neither gives one.
std::optional<Spectrum> viewingIlluminant(int iccIlluminant, int observer, const QString& customIlluminantPath)
{
    if (iccIlluminant != 0) {
        const CIEColorimetry colorimetry(iccIlluminant, observer == 1 ? CIEColorimetry::observerTenDegree
                                                                      : CIEColorimetry::observerTwoDegree);
        if (const Spectrum* spectrum = colorimetry.illuminantSpectrum())
            return *spectrum;
        return std::nullopt;
    }
    if (customIlluminantPath.isEmpty())
        return std::nullopt;
    const std::unique_ptr<Illuminant> light = createIlluminant();
    QString message;
    if (light->loadFromFile(customIlluminantPath, message) != Illuminant::loadOk || light->start() == 0
        || light->end() == 0 || light->step() == 0)
        return std::nullopt;
    const int32_t count = (light->end() - light->start()) / light->step() + 1;
    std::vector<float> samples(size_t(std::max(count, 1)));
    for (int32_t i = 0; i < count; ++i)
        samples[size_t(i)] = float(light->value(i));
    return Spectrum(samples.data(), uint32_t(samples.size()), light->start(), light->step());
}

// The curve the engine applies to device values: the inverse of the film
// curve as a 256-entry table, else the shot's own transfer function.
TransferFunction transferCurve(tSRO_Spline1* filmCurveSpline, const TransferFunction& shotCurve)
{
    if (filmCurveSpline && !filmCurveSpline->isEmpty()) {
        tSRO_Spline1 inverse = filmCurveSpline->getInverse();
        if (!inverse.isEmpty()) {
            inverse.calculate();
            tSRO_BezierLut table;
            for (int i = 0; i < inverse.count(); ++i)
                table.addPoint(inverse.xAt(i) * 100.0, inverse.yAt(i) * 100.0);
            table.setLutSize(256);
            table.setMaxValue(65535);
            table.calculateLut();
            const std::vector<int>& values = table.getLut();
            std::vector<ushort> curve(256, 0);
            for (size_t i = 0; i < curve.size() && i < values.size(); ++i)
                curve[i] = ushort(std::min(std::max(values[i], 0), 65535));
            return TransferFunction(256, curve.data());
        }
    }
    return shotCurve;
}

// The job as the profile's private tag keeps it: without the chart
// thumbnails, and with the delta of colour-difference names spelt out.
QByteArray profileJobText(const QString& jobXml)
{
    QStringList lines = jobXml.split(QLatin1Char('\n'));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) { return line.contains(QLatin1String("<targetimage>")); }),
                lines.end());
    return lines.join(QLatin1Char('\n')).replace(QChar(0x0394), QLatin1String("delta")).toUtf8();
}

} // namespace

bool k4_Job::profileTempPaths(const QString& profileFileName, QString& measurementPath, QString& devicePath)
{
    const QString folder = profilingTempFolder();
    if (folder.isEmpty())
        return false;
    const QString base = folder + QLatin1Char('/') + profilingTempBaseName(profileFileName);
    measurementPath = base + QStringLiteral(".cie");
    devicePath = base + QStringLiteral(".pix");
    return true;
}

bool k4_Job::profileGoesToDcpFolder() const
{
    return (allShotsRaw() && !m_c1InsteadOfDCP) || isChartDcpData();
}

QString k4_Job::profileFolder() const
{
    return profileGoesToDcpFolder() ? tSRO_dcpProfileFolder() : tSRO_profileFolder(tSRO_profileKindCamera);
}

bool k4_Job::doesProfileExist(const QString& name) const
{
    const bool dcp = profileGoesToDcpFolder();
    // The file the run would write, whatever the name holds.
    const QString file = profileFileName(name, dcp ? QStringLiteral("dcp") : QStringLiteral("icc"), 0, false);
    const QString path = profileFolder() + file;
    std::fprintf(stderr, "Profile path = %s\n", QFile::encodeName(path).constData());
    return QFile::exists(path);
}

int k4_Job::startProfiling(QString& profileFileName, bool xyzConnection, int colourDifference, int iccIlluminant,
                           const QString& customIlluminantPath, const ProfileSettings& settings,
                           bool useTransferCurve, tSRO_BezierLut* filmCurveLut, tSRO_Spline1* filmCurveSpline,
                           double gamma, double whiteValue, int gridRotation)
{
    k4_ProfilingThreadMgr* manager = k4_ProfilingThreadMgr::instance();
    // Refused before anything changes: the running run keeps its files.
    if (manager->isRunning())
        return kProfilingBusy;

    setIlluminantSpectrum(nullptr);
    const int remembered = m_currentTargetIndex;
    profileFileName = k4_JobIF::profileFileName(m_profileName, m_profileExtension, 0, false);

    QString measurementPath, devicePath;
    if (!profileTempPaths(profileFileName, measurementPath, devicePath))
        return kProfilingWriteFailed;
    // Every way out leaves the chart the user was on current, and no half
    // set of data files behind.
    auto refuse = [&](int result) {
        QFile::remove(measurementPath);
        QFile::remove(devicePath);
        selectTarget(remembered);
        return result;
    };

    // Nothing is made from a reference the chart check refuses, whatever the
    // chart shows (the job file may hold it, or it changed since).
    for (const auto& target : m_targets) {
        const QString reference = target->ReferenceData.isEmpty() ? target->readReferenceText() : target->ReferenceData;
        if (!reference.trimmed().isEmpty() && refuseReference(*target, checkReferenceText(reference, target.get())))
            return refuse(kProfilingBadReference);
    }
    m_referenceRefusal.clear();

    bool spectral = true;
    for (const auto& target : m_targets) {
        bool noReference = false;
        if (!target->referenceIsSpectral(&noReference) || noReference)
            spectral = false;
    }

    const int targetCount = int(m_targets.size());
    bool anySample = false;
    for (int i = 0; i < targetCount && !anySample; ++i) {
        selectTarget(i);
        anySample = hasSampledPatch(*currentTargetData());
    }
    if (!anySample)
        return refuse(kProfilingNoSamples);

    auto table = std::make_shared<TargetTable>();
    std::memset(table.get(), 0, sizeof(TargetTable));
    int64_t written = 0, referenceOffset = 0, deviceOffset = 0;
    for (int i = 0; i < targetCount; ++i) {
        selectTarget(i);
        const TargetDescription& description = *m_targets[size_t(i)];
        if (i < kTargetTableSize) {
            table->firstPatch[i] = int32_t(written);
            copyText(table->texts1[i], description.TargetVendor);
            copyText(table->texts2[i], description.model);
            table->descriptions[0][i] = description.patches;
            table->descriptions[1][i] = description.pages;
            table->descriptions[2][i] = description.rows;
            table->descriptions[3][i] = description.columns;
            ++table->count;
        }
        int32_t badValues = 0;
        const int ok = currentTargetData()->writeMeasurementFiles(
            measurementPath, devicePath, i == 0, i == targetCount - 1, written, referenceOffset, deviceOffset,
            spectral && settings.observer == 1 ? CIEColorimetry::observerTenDegree : CIEColorimetry::observerTwoDegree,
            spectral ? iccIlluminant : 1, customIlluminantPath, badValues, useTransferCurve, filmCurveLut,
            filmCurveSpline, gamma, whiteValue, !spectral);
        if (!ok)
            return refuse(kProfilingWriteFailed);
        if (badValues)
            return refuse(kProfilingBadPixels);
    }
    if (written == 0)
        return refuse(kProfilingNoSamples);

    const QString folder = profileFolder();
    if (folder.isEmpty() || (!QDir(folder).exists() && !QDir().mkpath(folder)) || !QDir(folder).exists())
        return refuse(kProfilingNoProfileFolder);

    const std::optional<Spectrum> illuminant = viewingIlluminant(iccIlluminant, settings.observer, customIlluminantPath);
    setIlluminantSpectrum(illuminant ? &*illuminant : nullptr);

    ProfilingJob job;
    job.devicePath = QFile::encodeName(devicePath);
    job.measurementPath = QFile::encodeName(measurementPath);
    job.profilePath = QFile::encodeName(QDir::toNativeSeparators(folder) + profileFileName);
    if (const TargetDescription* target = currentTarget()) {
        job.transmissive = target->istransmissive;
        job.negative = target->isnegative;
    }
    job.xyzConnection = xyzConnection;
    job.dcp = m_isDcp;
    job.colourDifference = colourDifference;
    job.cameraModel = uniqueCameraModel().toUtf8();
    job.illuminantSpectrum = illuminant;
    job.transferFunction = transferCurve(filmCurveSpline, currentChartImage()._transferFunction);
    job.targets = table;
    job.settings = settings;
    job.workFolder = QFile::encodeName(profilingTempFolder());
    job.copyright = ConfigIF::instance()->getCopyrightText().toUtf8();
    job.exifText = imageInfosXml().toUtf8();
    job.jobText = profileJobText(toXml(false, QString(), QString()));

    if (!manager->setJobCount(1) || !manager->setJob(0, job))
        return refuse(kProfilingBusy);
    // The placement is kept with the shot the user placed it on.
    selectTarget(remembered);
    saveGridTagFile(gridRotation);
    if (!manager->start())
        return refuse(kProfilingBusy);
    return kProfilingStarted;
}

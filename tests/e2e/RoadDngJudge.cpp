#include "RoadDngJudge.h"

#include "tests/engine/CameraSimChart.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTransform>

#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace road {

std::vector<Lab> adaptedReference(const QString& cameraSimulationFolder, const Chart& chart, int illuminant)
{
    std::map<std::string, const camsim::Patch*> byName;
    const std::vector<camsim::Patch> patches =
        camsim::readChart(cameraSimulationFolder.toStdString() + "/ccsg.cie");
    for (const camsim::Patch& p : patches)
        byName[p.id] = &p;
    std::vector<std::vector<double>> reflectances;
    for (const QString& name : chart.locations) {
        const auto it = byName.find(name.toStdString());
        if (it == byName.end())
            return {};
        reflectances.push_back(it->second->reflectance);
    }
    return dngjudge::adaptedReference(reflectances, illuminant);
}

QString describe(const Figures& f)
{
    return f.judged ? QStringLiteral("%1 / %2 mean / max dE2000").arg(f.mean, 0, 'f', 2).arg(f.max, 0, 'f', 2)
                    : QStringLiteral("not judged");
}

std::vector<Lab> renderByDngRules(const QByteArray& dcp, const Chart& chart)
{
    return dngjudge::render(tSRO_ColorProfileDCP(dcp), chart.camera, chart.white);
}

namespace {

// Development that leaves colours to the input profile: no automatic
// exposure, curves, highlight recovery, sharpening or colour toning; the
// as-shot white balance; a linear working space and the wide output space.
QString processingProfile(const QString& dcpPath)
{
    return QStringLiteral(
               "[Version]\nAppVersion=5.9\nVersion=349\n\n"
               "[Exposure]\nAuto=false\nCompensation=0\nBrightness=0\nContrast=0\nSaturation=0\nBlack=0\n"
               "HighlightCompr=0\nShadowCompr=0\nHistogramMatching=false\nClampOOG=false\n"
               "CurveMode=Standard\nCurveMode2=Standard\nCurve=0;\nCurve2=0;\n\n"
               "[HLRecovery]\nEnabled=false\n\n[Sharpening]\nEnabled=false\n\n"
               "[White Balance]\nEnabled=true\nSetting=Camera\nEqual=1\n\n"
               "[Color Management]\nInputProfile=file:%1\nToneCurve=true\nApplyLookTable=false\n"
               "ApplyBaselineExposureOffset=false\nApplyHueSatMap=true\nDCPIlluminant=0\n"
               "WorkingProfile=ProPhoto\nWorkingTRC=none\nOutputProfile=RTv4_Large\n"
               "OutputProfileIntent=Relative\nOutputBPC=false\n")
        .arg(dcpPath);
}

struct Tiff16 {
    uint32_t width = 0, height = 0;
    std::vector<uint16_t> rgb; // three per pixel
    QByteArray icc;
};

bool readTiff16(const QString& path, Tiff16& image)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return false;
    uint16_t bits = 0, samples = 0;
    uint32_t iccSize = 0;
    void* iccData = nullptr;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &image.width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &image.height);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &iccSize, &iccData) && iccData)
        image.icc = QByteArray(static_cast<const char*>(iccData), int(iccSize));
    bool ok = bits == 16 && samples == 3 && !image.icc.isEmpty();
    image.rgb.resize(size_t(image.width) * image.height * 3);
    for (uint32_t y = 0; ok && y < image.height; ++y)
        ok = TIFFReadScanline(t, image.rgb.data() + size_t(y) * image.width * 3, y) == 1;
    TIFFClose(t);
    return ok;
}

} // namespace

std::vector<Lab> renderWithRawTherapee(const QString& rawtherapee, const QString& dcpPath, const QString& dngPath,
                                       const Chart& chart, const Placement& placement, QString& problem)
{
    QTemporaryDir work;
    QFile pp3(work.filePath(QStringLiteral("dcp.pp3")));
    if (!pp3.open(QIODevice::WriteOnly) || pp3.write(processingProfile(dcpPath).toUtf8()) < 0) {
        problem = QStringLiteral("cannot write the processing profile");
        return {};
    }
    pp3.close();
    const testsupport::ToolResult r = testsupport::runTool(
        rawtherapee, {QStringLiteral("-q"), QStringLiteral("-o"), work.path(), QStringLiteral("-p"), pp3.fileName(),
                      QStringLiteral("-t"), QStringLiteral("-Y"), QStringLiteral("-c"), dngPath});
    Tiff16 image;
    const QString out = work.filePath(QFileInfo(dngPath).completeBaseName() + QStringLiteral(".tif"));
    if (r.exitCode != 0 || !readTiff16(out, image)) {
        problem = QString::fromStdString(r.transcript());
        return {};
    }
    // The developer trims a few pixels off each side of the mosaic.
    const double left = (2.0 * placement.width - image.width) / 2.0;
    const double top = (2.0 * placement.height - image.height) / 2.0;
    const Outline outline = outlineOf(chart, placement);
    QTransform toShot;
    QPolygonF unit, quad;
    unit << QPointF(0, 0) << QPointF(1, 0) << QPointF(1, 1) << QPointF(0, 1);
    quad << outline.corners[0] << outline.corners[1] << outline.corners[3] << outline.corners[2];
    QTransform::quadToQuad(unit, quad, toShot);
    std::vector<double> rgb;
    constexpr int kHalf = 8; // a 17 x 17 square in the middle of each patch
    for (int row = 0; row < chart.rows; ++row)
        for (int column = 0; column < chart.columns; ++column) {
            const QPointF at = toShot.map(QPointF((column + 0.5) / chart.columns, (row + 0.5) / chart.rows));
            const int cx = int(std::lround(2.0 * at.x() - left)), cy = int(std::lround(2.0 * at.y() - top));
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int y = cy - kHalf; y <= cy + kHalf; ++y)
                for (int x = cx - kHalf; x <= cx + kHalf; ++x) {
                    if (x < 0 || y < 0 || uint32_t(x) >= image.width || uint32_t(y) >= image.height)
                        continue;
                    const uint16_t* p = image.rgb.data() + (size_t(y) * image.width + size_t(x)) * 3;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c] / 65535.0;
                    ++n;
                }
            for (double v : sum)
                rgb.push_back(n ? v / n : 0.0);
        }
    cmsHPROFILE output = cmsOpenProfileFromMem(image.icc.constData(), cmsUInt32Number(image.icc.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = output ? cmsCreateTransform(output, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE)
                             : nullptr;
    std::vector<Lab> result;
    if (t) {
        result.resize(rgb.size() / 3);
        cmsDoTransform(t, rgb.data(), result.data(), cmsUInt32Number(result.size()));
        cmsDeleteTransform(t);
    } else {
        problem = QStringLiteral("the developer's output profile does not open");
    }
    cmsCloseProfile(lab);
    if (output)
        cmsCloseProfile(output);
    return result;
}

} // namespace road

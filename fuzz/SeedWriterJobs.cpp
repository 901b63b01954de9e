// Seeds of the readers above the engine: job files and expert-setting sets
// written by the job's own writer, CxF files like a spectrophotometer's
// software writes them, shot pictures (TIFFs through libtiff and by hand with
// an EXIF directory, JPEGs with EXIF and ICC segments, PNG and BMP through
// Qt, the synthetic chart TIFF of the program's own writer) and chart data
// (ICC profiles carrying their chart in a 'targ' tag).
#include "SeedWriter.h"

#include "colour/IccSignature.h"
#include "jobs/CgatsTexts.h"
#include "jobs/SyntheticTargetTiff.h"
#include "jobs/TargetList.h"
#include "jobs/k4_Job.h"
#include "tests/jobs/ShotFixtures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>

#include <cstdint>
#include <vector>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A chart's reference: Debian's ColorChecker data when installed, else a
// short Lab table.
QString referenceText()
{
    const QByteArray debian = fileBytes(QStringLiteral("/usr/share/color/argyll/ref/ColorChecker.cie"));
    if (!debian.isEmpty())
        return QString::fromUtf8(debian);
    QString text = QStringLiteral("CGATS.17\nORIGINATOR \"fuzz\"\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\n"
                                  "SAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 24\nBEGIN_DATA\n");
    for (int i = 0; i < 24; ++i)
        text += QStringLiteral("%1 %2 %3 %4\n").arg(i + 1).arg(20 + 3 * i).arg(i * 4 - 40).arg(50 - i * 4);
    return text + QStringLiteral("END_DATA\n");
}

std::unique_ptr<TargetDescription> chart(const QString& name, int rows, int columns, bool withReference)
{
    auto target = std::make_unique<TargetDescription>();
    target->name = target->model = name;
    target->TargetFullResFilePath = QStringLiteral("Images/") + name + QStringLiteral(".png");
    target->TargetVendor = QStringLiteral("Maker & Sons");
    target->targetdefinition = defaultTargetDefinition(rows, columns);
    target->patches = rows * columns;
    target->rows = rows;
    target->columns = columns;
    target->patchWidth = target->patchHeight = 12.5f;
    target->horizontalGap = 1.25f;
    target->topLeft = QPoint(10, 20);
    target->topRight = QPoint(1010, 22);
    target->bottomLeft = QPoint(12, 720);
    target->bottomRight = QPoint(1008, 718);
    if (withReference) {
        target->ReferencePath = QStringLiteral("References");
        target->ReferenceName = name + QStringLiteral(".txt");
        target->ReferenceData = referenceText();
        target->field_order = QStringLiteral("TRR");
        target->targetMultiplicity = 2;
    }
    return target;
}

} // namespace

namespace seeds {

void writeJobSeeds()
{
    k4_Job job{QString(), QString()};
    job.setJobId(QStringLiteral("Museum & <co>"));
    job.setName(QStringLiteral("Museum"));
    job.setExpertSetName(QStringLiteral("Reproduction"));
    k4_jobExpertSettings* settings = job.expertSettings();
    settings->applyChange(QStringLiteral("qualityControl"), QStringLiteral("FADGI"), false);
    settings->applyChange(QStringLiteral("observer"), QStringLiteral("10-Degree"), true);
    settings->setItemLocked(QStringLiteral("whitePoint"), true);
    job.jobInfo().setField(QStringLiteral("CREATOR"), QStringLiteral("Anna & Ben"));
    job.jobInfo().setField(QStringLiteral("COPYRIGHT"), QStringLiteral("(c) 2024\r\nall rights"));
    addTarget(job.targets(), chart(QStringLiteral("ColorChecker"), 4, 6, true));
    addTarget(job.targets(), chart(QStringLiteral("Gray Scale"), 1, 12, false));
    job.splitTargetsForShots();
    writeBytes("job_file", "job.xml", (job.toXml(false, job.name(), QString()) + QLatin1Char('\n')).toUtf8());
    writeBytes("job_file", "job-stored.xml", (job.toXml(true, job.name(), QStringLiteral("from custom"))).toUtf8());
    // A target-definition file: one description as its document.
    const QString definition = chart(QStringLiteral("Custom"), 2, 3, true)->toJobXml(true, QString(), QString());
    writeBytes("job_file", "definition.xml", definition.toUtf8());

    // Sets as the controller writes them: the effective settings only.
    writeBytes("expert_set", "set.xml",
               (QStringLiteral("<Set>\n") + settings->toJobXml(false) + QStringLiteral("</Set>\n\n")).toUtf8());
    k4_jobExpertSettings defaults;
    writeBytes("expert_set", "default-set.xml",
               (QStringLiteral("<Set>\n") + defaults.toJobXml(false) + QStringLiteral("</Set>\n\n")).toUtf8());
    writeBytes("expert_set", "set-with-info.xml",
               (QStringLiteral("<Set>\n") + settings->toJobXml(true) + job.jobInfo().toJobXml()
                + QStringLiteral("</Set>\n"))
                   .toUtf8());
}

void writeCxfSeeds()
{
    struct Variant {
        const char* name;
        const char* prefix;
        int objects;
        bool spectrum;
        bool spectrumFirst;
        bool srgb;
        const char* idLetter;
    };
    const Variant variants[] = {
        {"lab-spectrum.cxf", "cc:", 24, true, false, false, "A"},
        {"spectrum-first-srgb.cxf", "", 24, true, true, true, "A"},
        {"lab-only.cxf", "cc:", 24, false, false, false, "A"},
        {"three-pages.cxf", "cc:", 72, false, false, false, "L"},
    };
    for (const Variant& v : variants) {
        const QString p = QLatin1String(v.prefix);
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<%1CxF%2>\n")
                          .arg(p, p.isEmpty() ? QString()
                                              : QStringLiteral(" xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\""));
        xml += QStringLiteral("<%1FileInformation><%1Creator>fuzz</%1Creator></%1FileInformation>\n"
                              "<%1Resources><%1ObjectCollection>\n")
                   .arg(p);
        for (int i = 0; i < v.objects; ++i) {
            const QString lab = QStringLiteral("<%1ColorCIELab ColorSpecification=\"CS1\"><%1L>%2</%1L><%1A>%3</%1A>"
                                               "<%1B>%4</%1B></%1ColorCIELab>")
                                    .arg(p)
                                    .arg(20.0 + 0.9 * i)
                                    .arg(-40.0 + 1.1 * i)
                                    .arg(50.0 - 1.3 * i);
            QStringList values;
            for (int k = 0; k < 36 && v.spectrum; ++k)
                values.append(QString::number(0.05 + 0.9 * ((i * 7 + k * 3) % 37) / 37.0, 'f', 4));
            const QString spectrum = v.spectrum ? QStringLiteral("<%1ReflectanceSpectrum ColorSpecification=\"CS0\">%2"
                                                                 "</%1ReflectanceSpectrum>")
                                                      .arg(p, values.join(QLatin1Char(' ')))
                                                : QString();
            const QString rgb = v.srgb ? QStringLiteral("<%1ColorSRGB><%1R>%2</%1R><%1G>%2</%1G><%1B>%2</%1B>"
                                                        "</%1ColorSRGB>")
                                             .arg(p)
                                             .arg(i * 10 % 256)
                                       : QString();
            xml += QStringLiteral("<%1Object ObjectType=\"Target\" Name=\"%2%3\" Id=\"%2%3\"><%1ColorValues>%4"
                                  "</%1ColorValues></%1Object>\n")
                       .arg(p, QLatin1String(v.idLetter))
                       .arg(i + 1)
                       .arg(v.spectrumFirst ? spectrum + rgb + lab : lab + rgb + spectrum);
        }
        xml += QStringLiteral("</%1ObjectCollection><%1ColorSpecificationCollection>\n"
                              "<%1ColorSpecification Id=\"CS0\"><%1MeasurementSpec><%1MeasurementType>"
                              "Spectrum_Reflectance</%1MeasurementType><%1WavelengthRange StartWL=\"380\" "
                              "Increment=\"10\"/></%1MeasurementSpec></%1ColorSpecification>\n"
                              "</%1ColorSpecificationCollection></%1Resources></%1CxF>\n")
                   .arg(p);
        writeBytes("cxf_reference", v.name, xml.toUtf8());
    }
}

} // namespace seeds

namespace {

// A TIFF structure built by hand in either byte order: the first directory
// (a picture's, or only the camera's names as in a JPEG's EXIF segment), its
// EXIF directory, and the pixels.
class HandTiff {
public:
    explicit HandTiff(bool bigEndian)
        : be_(bigEndian)
    {
    }

    QByteArray u16(uint16_t v) const
    {
        const char b[2] = {char(be_ ? v >> 8 : v), char(be_ ? v : v >> 8)};
        return QByteArray(b, 2);
    }
    QByteArray u32(uint32_t v) const
    {
        return be_ ? u16(uint16_t(v >> 16)) + u16(uint16_t(v)) : u16(uint16_t(v)) + u16(uint16_t(v >> 16));
    }

    struct Entry {
        uint16_t tag;
        uint16_t type; // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 10 SRATIONAL
        uint32_t count;
        QByteArray bytes;
    };
    Entry shortEntry(uint16_t tag, uint16_t v) const { return {tag, 3, 1, u16(v)}; }
    Entry longEntry(uint16_t tag, uint32_t v) const { return {tag, 4, 1, u32(v)}; }
    Entry rational(uint16_t tag, uint32_t n, uint32_t d, bool isSigned = false) const
    {
        return {tag, uint16_t(isSigned ? 10 : 5), 1, u32(n) + u32(d)};
    }
    Entry ascii(uint16_t tag, const QByteArray& text) const
    {
        return {tag, 2, uint32_t(text.size() + 1), text + '\0'};
    }

    // A directory at `at` with the values that do not fit in place after it.
    QByteArray directory(const std::vector<Entry>& entries, uint32_t at) const
    {
        QByteArray head = u16(uint16_t(entries.size())), data;
        const uint32_t dataAt = at + 2 + 12 * uint32_t(entries.size()) + 4;
        for (const Entry& e : entries) {
            head += u16(e.tag) + u16(e.type) + u32(e.count);
            if (e.bytes.size() <= 4) {
                head += e.bytes + QByteArray(4 - e.bytes.size(), '\0');
            } else {
                head += u32(dataAt + uint32_t(data.size()));
                data += e.bytes;
                if (data.size() % 2)
                    data += '\0';
            }
        }
        return head + u32(0) + data;
    }

    // Header, first directory, EXIF directory and `pixels` (RGB, 8 bits) of
    // a picture `width` x `height`; without pixels only the names and EXIF.
    QByteArray build(const QByteArray& pixels, uint16_t width, uint16_t height) const
    {
        const std::vector<Entry> exif = {
            rational(33434, 1, 125), shortEntry(34855, 200), rational(33437, 56, 10),
            rational(37377, 7, 1, true), rational(37378, 5, 1), rational(37386, 50, 1)};
        auto first = [&](uint32_t exifAt, uint32_t pixelsAt) {
            std::vector<Entry> e;
            if (!pixels.isEmpty()) {
                e = {shortEntry(256, width), shortEntry(257, height), {258, 3, 3, u16(8) + u16(8) + u16(8)},
                     shortEntry(259, 1), shortEntry(262, 2)};
            }
            e.push_back(ascii(271, "Canon"));
            e.push_back(ascii(272, "Canon EOS 5D"));
            if (!pixels.isEmpty()) {
                e.push_back(longEntry(273, pixelsAt));
                e.push_back(shortEntry(277, 3));
                e.push_back(shortEntry(278, height));
                e.push_back(longEntry(279, uint32_t(pixels.size())));
                e.push_back(shortEntry(284, 1));
            }
            e.push_back(longEntry(34665, exifAt));
            return e;
        };
        const QByteArray header = (be_ ? QByteArray("MM") : QByteArray("II")) + u16(42) + u32(8);
        const uint32_t exifAt = 8 + uint32_t(directory(first(0, 0), 8).size());
        const uint32_t pixelsAt = exifAt + uint32_t(directory(exif, exifAt).size());
        return header + directory(first(exifAt, pixelsAt), 8) + directory(exif, exifAt) + pixels;
    }

private:
    bool be_;
};

QByteArray segment(uint8_t marker, const QByteArray& body)
{
    const int length = body.size() + 2;
    return QByteArray("\xFF") + char(marker) + char(length >> 8) + char(length & 0xFF) + body;
}

QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) * 127 / (width + height)));
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

} // namespace

namespace seeds {

void writeShotSeeds()
{
    const QByteArray profile = shots::makeProfile();
    struct TiffVariant {
        const char* name;
        shots::TiffSpec spec;
    };
    std::vector<TiffVariant> tiffs(10);
    tiffs[0] = {"rgb8-profile.tif", {}};
    tiffs[0].spec.bits = 8;
    tiffs[0].spec.icc = profile;
    tiffs[0].spec.make = "Canon";
    tiffs[0].spec.model = "Canon EOS 5D ";
    tiffs[1] = {"rgb16-transfer.tif", {}};
    tiffs[1].spec.bits = 8;
    tiffs[1].spec.transferCurve.resize(256);
    for (size_t i = 0; i < 256; ++i)
        tiffs[1].spec.transferCurve[i] = uint16_t(i * 257);
    tiffs[2] = {"float.tif", {}};
    tiffs[2].spec.bits = 32;
    tiffs[2].spec.sampleFormat = 3;
    tiffs[2].spec.value = [](uint32_t x, uint32_t y, uint16_t c) { return (x + y + c) / 20.0; };
    tiffs[3] = {"gray16-big-endian.tif", {}};
    tiffs[3].spec.samples = 1;
    tiffs[3].spec.photometric = 1;
    tiffs[3].spec.bigEndian = true;
    tiffs[4] = {"lzw-predictor.tif", {}};
    tiffs[4].spec.compression = 5;
    tiffs[4].spec.predictor = 2;
    tiffs[5] = {"jpeg-strips.tif", {}};
    tiffs[5].spec.bits = 8;
    tiffs[5].spec.width = 16;
    tiffs[5].spec.height = 16;
    tiffs[5].spec.rowsPerStrip = 8;
    tiffs[5].spec.compression = 7;
    tiffs[6] = {"rgba.tif", {}};
    tiffs[6].spec.samples = 4;
    tiffs[6].spec.extraSamples = 1;
    tiffs[7] = {"cmyk.tif", {}};
    tiffs[7].spec.samples = 4;
    tiffs[7].spec.photometric = 5;
    tiffs[7].spec.bits = 8;
    tiffs[8] = {"lab.tif", {}};
    tiffs[8].spec.photometric = 8;
    tiffs[8].spec.bits = 8;
    tiffs[9] = {"planar.tif", {}};
    tiffs[9].spec.planar = 2;
    for (const TiffVariant& t : tiffs)
        check(shots::writeTiff(seedPath("shot_file", t.name), t.spec), t.name);

    // By hand: a picture whose first directory points at an EXIF directory.
    QByteArray pixels;
    for (int i = 0; i < 6 * 4 * 3; ++i)
        pixels += char(i * 11);
    writeBytes("shot_file", "exif-ii.tif", HandTiff(false).build(pixels, 6, 4));
    writeBytes("shot_file", "exif-mm.tif", HandTiff(true).build(pixels, 6, 4));

    // JPEGs: the JFIF header kept with EXIF and a profile in two chunks
    // after it, or the EXIF segment first in place of it.
    const QByteArray jpeg = encoded(gradient(16, 12), "JPG");
    const int app0End = 4 + ((uint8_t(jpeg[4]) << 8) | uint8_t(jpeg[5]));
    const QByteArray soi = jpeg.left(2), app0 = jpeg.mid(2, app0End - 2), rest = jpeg.mid(app0End);
    const int half = profile.size() / 2;
    auto chunk = [&](int sequence, const QByteArray& part) {
        return segment(0xE2, QByteArray("ICC_PROFILE", 12) + char(sequence) + char(2) + part);
    };
    const QByteArray exifII = segment(0xE1, QByteArray("Exif\0\0", 6) + HandTiff(false).build(QByteArray(), 0, 0));
    const QByteArray exifMM = segment(0xE1, QByteArray("Exif\0\0", 6) + HandTiff(true).build(QByteArray(), 0, 0));
    writeBytes("shot_file", "jfif-exif-icc.jpg",
               soi + app0 + exifII + chunk(1, profile.left(half)) + chunk(2, profile.mid(half)) + rest);
    writeBytes("shot_file", "exif-first.jpg", soi + exifMM + chunk(2, profile.mid(half)) + chunk(1, profile.left(half)) + rest);
    writeBytes("shot_file", "plain.jpg", jpeg);

    QImage tagged = gradient(12, 8);
    tagged.setColorSpace(QColorSpace::SRgb);
    writeBytes("shot_file", "srgb.png", encoded(tagged, "PNG"));
    writeBytes("shot_file", "deep.png", encoded(gradient(12, 8).convertToFormat(QImage::Format_RGBX64), "PNG"));
    writeBytes("shot_file", "gray.png", encoded(gradient(12, 8).convertToFormat(QImage::Format_Grayscale8), "PNG"));
    writeBytes("shot_file", "picture.bmp", encoded(gradient(12, 8), "BMP"));

    // The program's own chart TIFF, drawn from a chart's device values.
    const QString pix = seedPath("measurement_file", "chart.pix");
    check(writeSyntheticTargetTiff(pix, seedPath("shot_file", "synthetic.tif"), 6, 4, 6, 0, 2, 0), "synthetic chart");
}

void writeChartDataSeeds()
{
    // A profile that carries its chart, as profiling tools embed it.
    for (const char* name : {"chart.pix", "chart.cie"}) {
        const QByteArray text = fileBytes(seedPath("measurement_file", name));
        check(!text.isEmpty(), name);
        writeBytes("chart_data", (QByteArray(name) + ".icc").constData(),
                   shots::makeProfile({{iccSignature("targ"), shots::textTag(text)}}));
    }
}

} // namespace seeds

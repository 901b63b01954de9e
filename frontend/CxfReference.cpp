#include "frontend/CxfReference.h"

#include "charts/ReferenceCheck.h"
#include "colour/AtomicFile.h"
#include "colour/CNumbers.h"
#include "colour/MeasurementSet.h"
#include "jobs/ReferenceFit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

namespace {

// The file's texts, in the catalogue's context "CxfReference".
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(CxfReference)
};

// Wavelengths beyond this are no reflectance spectrum a reference holds.
constexpr long long kMaxWavelength = 100000;

struct CxfObject {
    QString id;
    bool hasLab = false;
    double lab[3] = {0.0, 0.0, 0.0};
    bool hasSpectrum = false;
    QStringList spectrum; // the values as the file writes them
    qint64 spectrumLine = 0;
};

struct CxfContents {
    std::vector<CxfObject> objects;
    long long startWL = 0;
    long long increment = 0;
    bool hasRange = false;
    int skipped = 0;
};

// A sample Id becomes the first field of a data row: one word of the
// characters sample names are made of, and no CGATS keyword.
bool isUsableSampleId(const QString& id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.\\-]{1,31}$"));
    return plain.match(id).hasMatch() && !id.startsWith(QLatin1String("BEGIN_"))
        && !id.startsWith(QLatin1String("END_"));
}

bool parseNumber(const QString& text, double& value)
{
    double v = 0.0;
    if (!parseDouble(text.trimmed().toStdString(), v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool parseWavelength(const QStringRef& text, long long& value)
{
    long long v = 0;
    if (!parseInteger(text.toString().trimmed().toStdString(), v))
        return false;
    value = v;
    return true;
}

// Reads every object of the file. Elements are matched by their local name,
// so any namespace prefix serves. Returns an error text, empty on success.
QString readCxf(const QByteArray& bytes, CxfContents& contents)
{
    QXmlStreamReader xml(bytes);
    CxfObject object;
    bool inObject = false;
    bool inLab = false;
    bool labFound[3] = {false, false, false};
    double lab[3] = {0.0, 0.0, 0.0};

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("Creator")) {
                const QString creator = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                qDebug().noquote() << "Creator: " + creator;
            } else if (name == QLatin1String("Object")) {
                if (inObject)
                    return Texts::tr("an object lies inside another object (line %1)").arg(xml.lineNumber());
                if (int(contents.objects.size()) >= kMaxCxfObjects)
                    return Texts::tr("the file holds more than %1 objects").arg(kMaxCxfObjects);
                object = CxfObject();
                object.id = xml.attributes().value(QLatin1String("Id")).toString();
                inObject = true;
            } else if (name.contains(QLatin1String("WavelengthRange"))) {
                const QXmlStreamAttributes attributes = xml.attributes();
                if (!parseWavelength(attributes.value(QLatin1String("StartWL")), contents.startWL)
                    || !parseWavelength(attributes.value(QLatin1String("Increment")), contents.increment))
                    return Texts::tr("a wavelength range without whole numbers (line %1)").arg(xml.lineNumber());
                contents.hasRange = true;
                qDebug().noquote() << "Spectrum start and increment: " << contents.startWL << " "
                                   << contents.increment;
            } else if (name == QLatin1String("ReflectanceSpectrum")) {
                const qint64 line = xml.lineNumber();
                const QString text = xml.readElementText();
                if (xml.hasError())
                    break;
                // Its values are judged with the wavelength range, which
                // may come after the objects.
                if (inObject && !object.hasSpectrum) {
                    object.spectrum = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                    object.hasSpectrum = true;
                    object.spectrumLine = line;
                }
            } else if (name.startsWith(QLatin1String("ColorCIELab"))) {
                inLab = inObject && !object.hasLab;
                for (int i = 0; i < 3; ++i)
                    labFound[i] = false;
            } else if (inLab && (name == QLatin1String("L") || name == QLatin1String("A") || name == QLatin1String("B"))) {
                const int component = name == QLatin1String("L") ? 0 : name == QLatin1String("A") ? 1 : 2;
                const qint64 line = xml.lineNumber();
                const QString text = xml.readElementText();
                if (xml.hasError())
                    break;
                if (!parseNumber(text, lab[component]))
                    return Texts::tr("sample \"%1\" holds \"%2\" in %3, which is no number (line %4)")
                        .arg(object.id, text.trimmed().left(40), name.toString())
                        .arg(line);
                labFound[component] = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringRef name = xml.name();
            if (name.startsWith(QLatin1String("ColorCIELab")) && inLab) {
                inLab = false;
                if (labFound[0] && labFound[1] && labFound[2]) {
                    object.hasLab = true;
                    std::copy(lab, lab + 3, object.lab);
                }
            } else if (name == QLatin1String("Object") && inObject) {
                inObject = false;
                contents.objects.push_back(object);
            }
        }
    }
    if (xml.hasError())
        return Texts::tr("the file is no well-formed XML: %1 (line %2, column %3)")
            .arg(xml.errorString())
            .arg(xml.lineNumber())
            .arg(xml.columnNumber());
    return QString();
}

// Keeps the objects that give a row and checks what becomes the text.
// Returns an error text, empty on success; `bands` is the spectral count.
QString checkObjects(CxfContents& contents, int& bands)
{
    bands = 0;
    for (const CxfObject& o : contents.objects)
        if (o.hasSpectrum)
            bands = o.spectrum.size();

    std::vector<CxfObject> usable;
    for (CxfObject& o : contents.objects) {
        if (!o.hasLab || (bands > 0 && !o.hasSpectrum)) {
            qDebug().noquote() << "CxF object" << o.id << "left out: it has no"
                               << (o.hasLab ? "reflectance spectrum" : "Lab colour");
            ++contents.skipped;
            continue;
        }
        for (int i = 0; i < o.spectrum.size(); ++i) {
            double number = 0.0;
            if (!parseNumber(o.spectrum[i], number)) {
                const QString band = contents.hasRange
                    ? Texts::tr("%1 nm").arg(contents.startWL + contents.increment * i)
                    : Texts::tr("value %1").arg(i + 1);
                return Texts::tr("sample \"%1\" holds \"%2\" at %3 in ReflectanceSpectrum, which is no number "
                                 "(line %4)")
                    .arg(o.id, o.spectrum[i].left(40), band)
                    .arg(o.spectrumLine);
            }
        }
        if (!isUsableSampleId(o.id))
            return Texts::tr("the object Id \"%1\" is no sample name (up to 31 letters, digits, \".\", \"_\" "
                               "or \"-\")")
                .arg(o.id.left(40));
        if (bands > 0 && o.spectrum.size() != bands)
            return Texts::tr("the spectrum of sample \"%1\" has %2 values, others have %3")
                .arg(o.id)
                .arg(o.spectrum.size())
                .arg(bands);
        usable.push_back(std::move(o));
    }
    contents.objects = std::move(usable);
    if (contents.objects.empty())
        return Texts::tr("the file holds no object with a Lab colour");
    if (bands > kSpectralValueCount)
        return Texts::tr("the spectra have %1 values, more than %2").arg(bands).arg(kSpectralValueCount);
    if (bands > 0) {
        if (!contents.hasRange)
            return Texts::tr("the file gives no wavelength range for its spectra");
        if (contents.increment <= 0 || contents.startWL < 0
            || contents.startWL + contents.increment * (bands - 1) > kMaxWavelength)
            return Texts::tr("the wavelength range (start %1 nm, increment %2 nm) is no usable one")
                .arg(contents.startWL)
                .arg(contents.increment);
    }
    return QString();
}

QString header(int rows, int bands, long long startWL, long long increment)
{
    QString text = QStringLiteral("Tessaro Reference File from CxF\n\nKEYWORD\tSAMPLE_ID\n");
    text += QStringLiteral("NUMBER_OF_SETS\t%1\n").arg(rows);
    text += QStringLiteral("NUMBER_OF_FIELDS\t%1\n").arg(bands + 4);
    text += QLatin1String("BEGIN_DATA_FORMAT\nSAMPLE_ID\tLAB_L\tLAB_A\tLAB_B\t");
    for (int i = 0; i < bands; ++i)
        text += QStringLiteral("R_%1\t").arg(startWL + increment * i);
    text += QLatin1String("\nEND_DATA_FORMAT\nBEGIN_DATA\n");
    return text;
}

// L*, a* and b* as single-precision numbers in "%g" form.
QString labText(double value)
{
    return QString::fromStdString(formatGeneral(double(float(value)), 6));
}

QString row(const CxfObject& o)
{
    QString text = o.id + QLatin1Char('\t');
    for (const double v : o.lab)
        text += labText(v) + QLatin1Char('\t');
    text += o.spectrum.join(QLatin1Char('\t'));
    text += QLatin1Char('\n');
    return text;
}

} // namespace

QString cxfPageFileName(const QString& cgatsPath, int page)
{
    const QString suffix = QStringLiteral(".%1.txt").arg(page);
    if (cgatsPath.endsWith(QLatin1String(".txt")))
        return cgatsPath.left(cgatsPath.size() - 4) + suffix;
    return cgatsPath + suffix;
}

CxfConversion convertCxf(const QString& cxfPath, const QString& cgatsPath)
{
    CxfConversion result;
    // The file the user chose: no read of it may wait (a FIFO, a device).
    QByteArray bytes;
    const ReferenceProblem unopened = readReferenceFile(cxfPath, bytes, kMaxCxfBytes);
    if (unopened.found()) {
        result.error = referenceProblemText(unopened, QFileInfo(cxfPath).fileName());
        qDebug().noquote() << "Cannot open cxf file for reading:" << result.error;
        return result;
    }

    CxfContents contents;
    QString why = readCxf(bytes, contents);
    int bands = 0;
    if (why.isEmpty())
        why = checkObjects(contents, bands);
    if (!why.isEmpty()) {
        result.error = Texts::tr("The CxF file \"%1\" cannot be used: %2.").arg(QFileInfo(cxfPath).fileName(), why);
        qDebug().noquote() << result.error;
        return result;
    }
    result.skippedObjects = contents.skipped;

    // A 72-patch chart in three pages: one reference per page.
    std::vector<std::vector<const CxfObject*>> pages(1);
    const bool split = contents.objects.back().id == QLatin1String("L72");
    for (const CxfObject& o : contents.objects) {
        pages.back().push_back(&o);
        if (split && pages.size() < 3 && (o.id == QLatin1String("L24") || o.id == QLatin1String("L48")))
            pages.emplace_back();
    }

    std::vector<std::pair<QString, QString>> files;
    for (size_t p = 0; p < pages.size(); ++p) {
        if (pages[p].empty())
            continue;
        QString text = header(int(pages[p].size()), bands, contents.startWL, contents.increment);
        for (const CxfObject* o : pages[p])
            text += row(*o);
        text += QLatin1String("END_DATA\n");
        files.emplace_back(split ? cxfPageFileName(cgatsPath, int(p) + 1) : cgatsPath, text);
        result.rows += int(pages[p].size());
    }
    for (const auto& [path, text] : files) {
        std::string error;
        if (!writeFileAtomically(QFile::encodeName(path).toStdString(), text.toUtf8().toStdString(), &error)) {
            result.error = Texts::tr("The reference file \"%1\" cannot be written: %2")
                               .arg(path, QString::fromStdString(error));
            return result;
        }
        result.files.append(path);
    }
    result.ok = true;
    return result;
}

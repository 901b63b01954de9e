#include "jobs/TargetDescription.h"

#include "app/k4_Application.h"
#include "app/k4_Settings.h"
#include "charts/ReferenceCheck.h"
#include "colour/CNumbers.h"
#include "colour/SafePath.h"
#include "jobs/CgatsTexts.h"
#include "jobs/JobFile.h"
#include "jobs/JobXmlText.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString kCustomVendor = QStringLiteral("Tessaro custom");

// The writer frames these texts with a line end and indentation that are not
// part of them; reading takes exactly that framing off again, so that a
// job saved and read any number of times keeps the same texts.
const QString kDefinitionTail = QStringLiteral("\t\t\t");
const QString kReferenceDataTail = QStringLiteral("\n\t\t\t\t\t");

QString unframed(QString text, const QString& tail)
{
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    if (text.endsWith(tail))
        text.chop(tail.size());
    return text;
}

// A relative path read from a file, with "\" as a separator too; "" when it
// is absolute or climbs out with "..".
QString relativePathInside(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(path) || (path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return QString();
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        return QString();
    return path;
}

QString templatesFolder()
{
    return k4_Application::getTemplatesPath();
}

bool insideFolder(const QString& folder, const QString& path)
{
    return !folder.isEmpty() && liesInsideFolder(folder.toStdString(), path.toStdString());
}

int32_t intOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// "%g" with six significant digits in the C locale's form.
QString sizeText(float value)
{
    return QString::fromStdString(formatGeneral(double(value), 6)) + QLatin1String("mm");
}

float millimetres(const QString& text)
{
    const int mm = text.indexOf(QLatin1String("mm"));
    bool ok = false;
    const float value = (mm < 0 ? text : text.left(mm)).trimmed().toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

QString pointText(const QPoint& p)
{
    return QString::number(p.x()) + QLatin1Char(',') + QString::number(p.y());
}

// Corners read as unsigned numbers: a negative or unreadable coordinate is 0.
QPoint pointFromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    auto coordinate = [&parts](int i) {
        if (i >= parts.size())
            return 0;
        bool ok = false;
        const uint value = parts.at(i).trimmed().toUInt(&ok);
        return ok && value <= uint(std::numeric_limits<int>::max()) ? int(value) : 0;
    };
    return QPoint(coordinate(0), coordinate(1));
}

QString uiLine(const char* element, const QString& content, bool lineEnd = true)
{
    QString line = QLatin1String("    <") + QLatin1String(element) + QLatin1Char('>') + xmlEscaped(content)
        + QLatin1String("</") + QLatin1String(element) + QLatin1Char('>');
    if (lineEnd)
        line += QLatin1Char('\n');
    return line;
}

} // namespace

TargetDescription::TargetDescription(const TargetDescription& other)
{
    copyFields(other);
    shots = other.shots;
    selected = other.selected;
    isClone = other.isClone;
    patchShapeMissing = other.patchShapeMissing;
}

TargetDescription& TargetDescription::operator=(const TargetDescription& other)
{
    if (this != &other)
        copyFields(other);
    patchShapeMissing = false;
    return *this;
}

void TargetDescription::copyFields(const TargetDescription& o)
{
    name = o.name;
    TargetFullResFilePath = o.TargetFullResFilePath;
    TargetVendor = o.TargetVendor;
    model = o.model;
    referenceFile = o.referenceFile;
    ReferencePath = o.ReferencePath;
    ReferenceName = o.ReferenceName;
    patches = o.patches;
    pages = o.pages;
    rows = o.rows;
    columns = o.columns;
    patchWidth = o.patchWidth;
    patchHeight = o.patchHeight;
    horizontalGap = o.horizontalGap;
    verticalGap = o.verticalGap;
    topLeft = o.topLeft;
    topRight = o.topRight;
    bottomLeft = o.bottomLeft;
    bottomRight = o.bottomRight;
    patchShape = o.patchShape;
    isnegative = o.isnegative;
    istransmissive = o.istransmissive;
    targetMultiplicity = o.targetMultiplicity;
    targetdefinition = o.targetdefinition;
    field_order = o.field_order;
    ReferenceData = o.ReferenceData;
    targetimage = o.targetimage;
}

// --- Paths and reference data ---------------------------------------------------

QString TargetDescription::imagePath(bool withTemplates) const
{
    if (!withTemplates)
        return TargetFullResFilePath;
    return templatesFolder() + QLatin1Char('/') + TargetFullResFilePath;
}

QString TargetDescription::templatesImagePath() const
{
    const QString folder = templatesFolder();
    if (folder.isEmpty() || relativePathInside(TargetFullResFilePath).isEmpty())
        return QString();
    const QString path = folder + QLatin1Char('/') + TargetFullResFilePath;
    return insideFolder(folder, path) ? path : QString();
}

void TargetDescription::setReferenceFile(const QString& file)
{
    const QUrl url(file);
    const QString path = url.isLocalFile() ? url.toLocalFile() : file;
    referenceFile = path;
    const QFileInfo info(path);
    QString folder = info.absolutePath();
    const QString templates = templatesFolder();
    if (!templates.isEmpty()) {
        if (folder == templates)
            folder = QStringLiteral(".");
        else if (folder.startsWith(templates + QLatin1Char('/')))
            folder = folder.mid(templates.size() + 1);
    }
    ReferencePath = folder;
    ReferenceName = info.fileName();
    ReferenceData = readReferenceText();
}

QString TargetDescription::referenceUrl(bool folderOnly) const
{
    if (!folderOnly || referenceFile.isEmpty())
        return localFileUrlText(referenceFile);
    return localFileUrlText(QFileInfo(referenceFile).absolutePath());
}

QString TargetDescription::readReferenceText() const
{
    QByteArray bytes;
    if (referenceFile.isEmpty() || readReferenceFile(referenceFile, bytes).found())
        return QString();
    return QString::fromUtf8(bytes);
}

bool TargetDescription::referenceIsSpectral(bool* noReference) const
{
    QString text = ReferenceData;
    if (text.isEmpty())
        text = readReferenceText();
    if (noReference)
        *noReference = text.isEmpty();
    if (text.isEmpty())
        return false;
    const QStringList lines = splitCgatsLines(text);
    bool spectral = false;
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i) != QLatin1String("BEGIN_DATA_FORMAT"))
            continue;
        QString format = lines.at(i + 1);
        format.replace(QLatin1Char(' '), QLatin1Char('\t'));
        spectral = format.split(QLatin1Char('\t'), Qt::SkipEmptyParts).size() >= 20;
    }
    return spectral;
}

// --- CONTROL codes ---------------------------------------------------------------

// The sample is found by its SAMPLE_LOC field in the data block, exactly
// (so "A1" is never taken for "AA1" or "A10"), and only that line's CONTROL
// field changes; the rest of the text, line ends included, stays as it was.
template <typename Edit>
void TargetDescription::editSampleControl(const QString& location, Edit edit)
{
    QString& text = targetdefinition;
    QStringList format;
    bool inFormat = false;
    bool inData = false;
    int pos = 0;
    const int n = text.size();
    while (pos < n) {
        int end = pos;
        while (end < n && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        const QString line = text.mid(pos, end - pos);
        const QString word = line.trimmed();
        if (word == QLatin1String("BEGIN_DATA_FORMAT")) {
            inFormat = true;
            format.clear();
        } else if (word == QLatin1String("END_DATA_FORMAT")) {
            inFormat = false;
        } else if (inFormat) {
            format += word.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        } else if (word == QLatin1String("BEGIN_DATA")) {
            inData = true;
        } else if (word == QLatin1String("END_DATA")) {
            inData = false;
        } else if (inData) {
            // Fields are separated by tabs or blanks (the charts shipped use
            // blanks); the code is replaced where it stands, every
            // separator kept.
            struct Field {
                int start;
                int length;
                QString text;
            };
            std::vector<Field> fields;
            static const QRegularExpression token(QStringLiteral("[^\\s]+"));
            for (auto it = token.globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                fields.push_back({int(m.capturedStart()), int(m.capturedLength()), m.captured()});
            }
            int locationColumn = format.indexOf(QStringLiteral("SAMPLE_LOC"));
            int controlColumn = format.indexOf(QStringLiteral("CONTROL"));
            if (locationColumn < 0 || controlColumn < 0) {
                // No usable format: the code follows the location.
                locationColumn = -1;
                for (size_t i = 0; i < fields.size() && locationColumn < 0; ++i)
                    if (fields[i].text == location)
                        locationColumn = int(i);
                controlColumn = locationColumn + 1;
            }
            const int count = int(fields.size());
            if (locationColumn >= 0 && locationColumn < count && controlColumn < count
                && fields[size_t(locationColumn)].text == location) {
                const Field& control = fields[size_t(controlColumn)];
                QString code = control.text;
                edit(code);
                text.replace(pos + control.start, control.length, code);
                return;
            }
        }
        pos = end;
        if (pos < n && text.at(pos) == QLatin1Char('\r'))
            ++pos;
        if (pos < n && text.at(pos) == QLatin1Char('\n'))
            ++pos;
    }
}

void TargetDescription::setSampleControl(const QString& location, const QString& code)
{
    editSampleControl(location, [&code](QString& control) { control = code; });
}

void TargetDescription::toggleSampleIgnored(const QString& location)
{
    editSampleControl(location, [](QString& control) {
        if (control.contains(QLatin1Char('I')))
            control[0] = QLatin1Char('N');
        else
            control = QStringLiteral("I");
    });
}

// --- Job file ----------------------------------------------------------------------

QString TargetDescription::thumbnailBase64(const QString& path)
{
    QImage image;
    if (path.isEmpty() || !image.load(path))
        return QString();
    if (image.width() > image.height() && image.width() > kThumbnailSize)
        image = image.scaledToWidth(kThumbnailSize, Qt::SmoothTransformation);
    else if (image.height() > kThumbnailSize)
        image = image.scaledToHeight(kThumbnailSize, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", 50))
        return QString();
    return QString::fromLatin1(png.toBase64());
}

QString TargetDescription::toJobXml(bool withData, const QString& name, const QString& vendor)
{
    // A picture made for this job (named after it) replaces the chart's own;
    // only a plain name is looked for, so the name cannot lead elsewhere.
    const QString templates = templatesFolder();
    if (!templates.isEmpty() && isPlainFileName(name.toStdString())
        && !relativePathInside(TargetFullResFilePath).isEmpty()) {
        const QString picture = templates + QLatin1Char('/') + TargetFullResFilePath;
        const QString folder = QFileInfo(QFileInfo(picture).path()).canonicalFilePath();
        const bool exists = !folder.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + name + QLatin1String(".png"));
        const bool images = TargetFullResFilePath.startsWith(QLatin1String("Images/"));
        if (exists && images) {
            TargetFullResFilePath = QLatin1String("Images/") + name + QLatin1String(".png");
        } else if (!exists && TargetVendor == kCustomVendor) {
            if (images)
                TargetFullResFilePath = QLatin1String("Images/") + name + QLatin1String(".png");
            model = name;
        }
    }
    if (!vendor.isEmpty())
        TargetVendor = vendor;

    QString xml = QStringLiteral("\t\t<targetdescription>\n");
    if (targetMultiplicity > 1)
        xml += xmlElementLine(3, QStringLiteral("targetMultiplicity"), QString::number(targetMultiplicity));
    xml += QLatin1String("\t\t\t<TargetInfo>\n");
    xml += xmlElementLine(4, QStringLiteral("TargetFullResFilePath"), TargetFullResFilePath);
    xml += xmlElementLine(4, QStringLiteral("TargetVendor"), TargetVendor);
    xml += QLatin1String("\t\t\t\t<ReferenceInfo>\n");
    xml += xmlElementLine(5, QStringLiteral("ReferenceName"), ReferenceName);
    xml += xmlElementLine(5, QStringLiteral("ReferencePath"), ReferencePath);
    if (withData) {
        // The reference file is the source; when it cannot be read here (a
        // job from another computer), the data the job holds is kept.
        QString data = readReferenceText();
        if (data.isEmpty())
            data = ReferenceData;
        data.replace(QLatin1Char('&'), QLatin1String("and"));
        if (!data.isEmpty())
            xml += QLatin1String("\t\t\t\t\t<ReferenceData>\n") + xmlEscaped(data) + kReferenceDataTail
                + QLatin1String("</ReferenceData>\n");
    }
    xml += QLatin1String("\t\t\t\t</ReferenceInfo>\n");
    xml += QLatin1String("\t\t\t</TargetInfo>\n");
    xml += QLatin1String("\t\t\t<targetdefinition>\n") + xmlEscaped(targetdefinition) + kDefinitionTail
        + QLatin1String("</targetdefinition>\n");
    xml += xmlElementLine(4, QStringLiteral("name"), model);
    xml += xmlElementLine(4, QStringLiteral("patches"), QString::number(patches));
    xml += xmlElementLine(4, QStringLiteral("pages"), QString::number(pages));
    xml += xmlElementLine(4, QStringLiteral("rows"), QString::number(rows));
    xml += xmlElementLine(4, QStringLiteral("columns"), QString::number(columns));
    xml += xmlElementLine(4, QStringLiteral("patchWidth"), sizeText(patchWidth));
    xml += xmlElementLine(4, QStringLiteral("patchHeight"), sizeText(patchHeight));
    xml += xmlElementLine(4, QStringLiteral("horizontalGap"), sizeText(horizontalGap));
    xml += xmlElementLine(4, QStringLiteral("verticalGap"), sizeText(verticalGap));
    xml += xmlElementLine(4, QStringLiteral("topLeft"), pointText(topLeft));
    xml += xmlElementLine(4, QStringLiteral("topRight"), pointText(topRight));
    xml += xmlElementLine(4, QStringLiteral("bottomLeft"), pointText(bottomLeft));
    xml += xmlElementLine(4, QStringLiteral("bottomRight"), pointText(bottomRight));
    xml += xmlElementLine(4, QStringLiteral("patchShape"), patchShape == 1 ? QStringLiteral("circle") : QStringLiteral("square"));
    xml += xmlElementLine(4, QStringLiteral("field_order"), field_order);
    // A film or transmissive chart says so, or it would read back as a print.
    if (isnegative)
        xml += xmlElementLine(4, QStringLiteral("isnegative"), QStringLiteral("true"));
    if (istransmissive)
        xml += xmlElementLine(4, QStringLiteral("istransmissive"), QStringLiteral("true"));
    if (withData) {
        const QString picture = templatesImagePath();
        QString thumbnail = thumbnailBase64(picture);
        if (thumbnail.isEmpty()) {
            qDebug().noquote() << QLatin1String("UNABLE TO LOAD IMAGE:") + imagePath(true);
            thumbnail = targetimage; // keep the one the job holds
        }
        if (!thumbnail.isEmpty())
            xml += QLatin1String("\t\t\t<targetimage>") + thumbnail + QLatin1String("\t\t\t</targetimage>\n");
    }
    xml += QLatin1String("\t\t</targetdescription>\n");
    return xml;
}

void TargetDescription::readFromXml(const QDomElement& element)
{
    auto read = [&element](const char* tag) { return readUniqueTagText(element, QLatin1String(tag)); };
    QString text;

    text = read("TargetFullResFilePath");
    if (!text.isEmpty()) {
        const QString inside = relativePathInside(text);
        if (inside.isEmpty())
            qDebug().noquote() << "TargetDescription: picture path" << text << "leaves the Templates folder; ignored";
        else
            TargetFullResFilePath = inside;
    }
    text = read("TargetVendor");
    if (!text.isEmpty())
        TargetVendor = text;
    text = read("ReferencePath");
    if (!text.isEmpty())
        ReferencePath = QString(text).replace(QLatin1Char('\\'), QLatin1Char('/'));
    text = read("ReferenceName");
    if (!text.isEmpty())
        ReferenceName = text;
    if (!ReferencePath.isEmpty() && !ReferenceName.isEmpty()) {
        // A relative folder lies below Templates and stays there; an absolute
        // one is used as it is. The name must be a plain file name.
        const QString templates = templatesFolder();
        QString resolved;
        if (!isPlainFileName(ReferenceName.toStdString())) {
            qDebug().noquote() << "TargetDescription: reference name" << ReferenceName << "is no file name; ignored";
        } else if (QDir::isAbsolutePath(ReferencePath)) {
            if (QFileInfo(ReferencePath).isDir())
                resolved = ReferencePath + QLatin1Char('/') + ReferenceName;
        } else if (!templates.isEmpty() && !relativePathInside(ReferencePath).isEmpty()) {
            const QString folder = templates + QLatin1Char('/') + ReferencePath;
            const QString path = folder + QLatin1Char('/') + ReferenceName;
            if (QFileInfo(folder).isDir() && insideFolder(templates, path))
                resolved = path;
        }
        if (!resolved.isEmpty())
            referenceFile = resolved;
    }

    struct IntField {
        const char* tag;
        int32_t* field;
    };
    for (const IntField& f : {IntField{"patches", &patches}, IntField{"rows", &rows}, IntField{"columns", &columns},
                              IntField{"targetMultiplicity", &targetMultiplicity}}) {
        text = read(f.tag);
        if (!text.isEmpty())
            *f.field = intOrZero(text);
    }
    targetMultiplicity = std::min(targetMultiplicity, kMaxTargetMultiplicity);
    text = read("pages");
    pages = text.isEmpty() ? 1 : intOrZero(text);

    struct SizeField {
        const char* tag;
        float* field;
    };
    for (const SizeField& f : {SizeField{"patchWidth", &patchWidth}, SizeField{"patchHeight", &patchHeight},
                               SizeField{"horizontalGap", &horizontalGap}, SizeField{"verticalGap", &verticalGap}}) {
        text = read(f.tag);
        if (!text.isEmpty())
            *f.field = millimetres(text);
    }

    struct PointField {
        const char* tag;
        QPoint* field;
    };
    for (const PointField& f : {PointField{"topLeft", &topLeft}, PointField{"topRight", &topRight},
                                PointField{"bottomLeft", &bottomLeft}, PointField{"bottomRight", &bottomRight}}) {
        text = read(f.tag);
        if (!text.isEmpty())
            *f.field = pointFromText(text);
    }

    text = read("patchShape");
    patchShapeMissing = text.isEmpty();
    if (!text.isEmpty())
        patchShape = text == QLatin1String("circle") ? 1 : 0;

    text = read("isnegative");
    if (!text.isEmpty())
        isnegative = text == QLatin1String("true");
    text = read("istransmissive");
    if (!text.isEmpty())
        istransmissive = text == QLatin1String("true");

    text = read("name");
    if (!text.isEmpty()) {
        name = text;
        model = text;
    }
    text = read("field_order");
    if (!text.isEmpty())
        field_order = text;
    text = read("targetdefinition");
    if (!text.isEmpty())
        targetdefinition = unframed(text, kDefinitionTail);
    text = read("ReferenceData");
    if (!text.isEmpty())
        ReferenceData = unframed(text, kReferenceDataTail);
    text = read("targetimage");
    if (!text.isEmpty())
        targetimage = text.trimmed();
}

bool TargetDescription::readFromFile(const QString& path)
{
    QDomDocument document;
    if (!readJobXmlDocument(path, document))
        return false;
    readFromXml(document.documentElement());
    return true;
}

// --- Texts for the pages -----------------------------------------------------------

QString TargetDescription::templatesFolderUrl()
{
    return localFileUrlText(templatesFolder() + QLatin1Char('/'));
}

QString TargetDescription::lastImageUrl(bool folderOnly)
{
    const QString path = k4_Settings::instance()->getLastImagePath();
    if (!folderOnly || path.isEmpty())
        return localFileUrlText(path);
    return localFileUrlText(QFileInfo(path).absolutePath());
}

QString TargetDescription::uiXml(bool wrap, bool current, int index, bool tint) const
{
    QString xml;
    if (wrap) {
        if (current)
            xml += QLatin1String("<target current='true'>\n");
        else if (selected)
            xml += QLatin1String("<target selected='true'>\n");
        else
            xml += QLatin1String("<target>\n");
    }
    xml += uiLine("name", name);
    xml += uiLine("index", QString::number(index));
    xml += uiLine("isClone", isClone ? QStringLiteral("true") : QStringLiteral("false"));
    xml += uiLine("model", model);
    xml += uiLine("profileType", QStringLiteral("ICC"));
    xml += uiLine("referenceName", ReferenceName);
    xml += uiLine("referenceFolder", referenceUrl(true));
    xml += uiLine("imageFolder", lastImageUrl(true));
    xml += uiLine("qcSet", QStringLiteral("Unknown"));
    xml += uiLine("targetIcon", templatesFolderUrl() + TargetFullResFilePath, false);
    xml += uiLine("targetTint", tint ? (isClone ? QStringLiteral("yellow") : QStringLiteral("blue")) : QString(), false);
    xml += uiLine("shotsCount", QString::number(shots.size()));
    xml += uiLine("manufacturer", TargetVendor);
    xml += uiLine("patches", QString::number(patches));
    xml += uiLine("rows", QString::number(rows));
    xml += uiLine("columns", QString::number(columns));
    if (wrap)
        xml += QLatin1String("</target>\n");
    return xml;
}

QString TargetDescription::shotsXml(int current) const
{
    const QString icon = xmlEscaped(templatesFolderUrl() + TargetFullResFilePath);
    QString xml = QStringLiteral("<shots>\n");
    for (int i = 0; i < shots.size(); ++i) {
        xml += i == current ? QLatin1String("<shot current='true'>\n") : QLatin1String("<shot>\n");
        xml += QLatin1String("<index>") + QString::number(i + 1) + QLatin1String("</index>\n");
        xml += QLatin1String("<path>") + xmlEscaped(shots.at(i)) + QLatin1String("</path>\n");
        xml += QLatin1String("<targetIcon>") + icon + QLatin1String("</targetIcon>");
        xml += QLatin1String("</shot>\n");
    }
    xml += QLatin1String("</shots>\n");
    return xml;
}

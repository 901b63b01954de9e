// The ".rst" tag file of a chart shot: tab-separated lines FILENAME, SHOT,
// IMAGESIZE, ROTATIONANGLE, nine POSITION lines and SELECTIONSTATUS, in UTF-8
// with "\n" line ends. Positions are applied only once the file has been
// shown to belong to the shot (name, identity, size and rotation), so the
// writer puts those lines first. SHOT is ours: files without it (older ones)
// are checked by name, size and rotation alone.
#include "charts/PatchGrid.h"
#include "colour/AtomicFile.h"

#include <QDebug>
#include <QFile>
#include <QPixmap>
#include <QTextStream>

namespace {

const QString kFileName = QStringLiteral("FILENAME");
const QString kImageSize = QStringLiteral("IMAGESIZE");
const QString kRotation = QStringLiteral("ROTATIONANGLE");
const QString kPosition = QStringLiteral("POSITION");
const QString kSelection = QStringLiteral("SELECTIONSTATUS");
const QString kStageTwo = QStringLiteral("STAGETWO");
const QString kShot = QStringLiteral("SHOT");

// The identity on one line, whatever characters a path holds.
QString shotLineValue(const QString& identity)
{
    return QString::fromLatin1(identity.toUtf8().toPercentEncoding());
}

// Fields between single whitespace characters, empty ones kept.
QStringList fieldsOf(const QString& line)
{
    QStringList fields;
    int start = 0;
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i).isSpace()) {
            fields << line.mid(start, i - start);
            start = i + 1;
        }
    }
    fields << line.mid(start);
    return fields;
}

// The line after its key and one separator.
QString restOf(const QString& line, const QString& key)
{
    return line.mid(key.size() + 1);
}

// A decimal integer that fits int; QString reads numbers in the C locale.
bool decimal(const QStringList& fields, int index, int& value)
{
    if (index >= fields.size())
        return false;
    bool ok = false;
    value = fields.at(index).toInt(&ok, 10);
    return ok;
}

} // namespace

bool PatchGrid::writeTagFile(const QString& path, const QString& imageName, int rotation, bool append,
                             const QString& shotIdentity) const
{
    QString text;
    if (!imageName.isEmpty())
        text += kFileName + QLatin1Char('\t') + imageName + QLatin1Char('\n');
    if (!shotIdentity.isEmpty())
        text += kShot + QLatin1Char('\t') + shotLineValue(shotIdentity) + QLatin1Char('\n');
    if (size_.width() > 0 && size_.height() > 0)
        text += QStringLiteral("%1\t%2\t%3\n").arg(kImageSize).arg(size_.width()).arg(size_.height());
    if (rotation >= 0)
        text += QStringLiteral("%1\t%2\n").arg(kRotation).arg(rotation);
    for (int i = 0; i < kPointCount; ++i) {
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                    .arg(kPosition)
                    .arg(i)
                    .arg(points_[i].x())
                    .arg(points_[i].y())
                    .arg(fixed_[i] ? 1 : 0);
    }
    text += kSelection + QLatin1Char('\t') + (stage_ == 1 ? kStageTwo : QStringLiteral("STAGEONE")) +
            QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();

    if (!append) {
        // A failed write leaves the shot's previous placement as it was.
        return writeFileAtomically(QFile::encodeName(path).toStdString(), bytes.constData(), size_t(bytes.size()));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

bool PatchGrid::readTagFile(const QString& path, const QString& imageName, int rotation, const QPixmap* pixmap,
                            const QString& shotIdentity)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");

    bool nameOk = imageName.isEmpty();
    bool rotationOk = rotation < 0;
    bool sizeOk = pixmap == nullptr;

    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList fields = fieldsOf(line);
        if (fields.size() < 2)
            continue;
        const QString& key = fields.at(0);
        if (key == kFileName) {
            if (!nameOk) {
                if (restOf(line, key) != imageName)
                    return false;
                nameOk = true;
            }
        } else if (key == kShot) {
            if (!shotIdentity.isEmpty() && restOf(line, key) != shotLineValue(shotIdentity))
                return false;
        } else if (key == kImageSize) {
            if (!sizeOk) {
                int w = 0, h = 0;
                const bool valid = decimal(fields, 1, w) && decimal(fields, 2, h) && w > 0 && h > 0;
                // The grid lies on the shot as the view turns it: a quarter
                // turn swaps the sides it was written with.
                const bool quarterTurn = rotation % 180 == 90;
                const int pw = quarterTurn ? pixmap->height() : pixmap->width();
                const int ph = quarterTurn ? pixmap->width() : pixmap->height();
                if (!valid || w != pw || h != ph)
                    return false;
                sizeOk = true;
            }
        } else if (key == kRotation) {
            if (!rotationOk) {
                int value = 0;
                if (!decimal(fields, 1, value) || value != rotation)
                    return false;
                rotationOk = true;
            }
        } else if (key == kPosition) {
            int index = 0, x = 0, y = 0, flag = 0;
            const bool valid = decimal(fields, 1, index) && decimal(fields, 2, x) && decimal(fields, 3, y) &&
                               decimal(fields, 4, flag) && validIndex(index);
            if (!valid) {
                qDebug("error in value for key '%s'", qPrintable(key));
            } else if (nameOk && sizeOk && rotationOk) {
                points_[index] = QPoint(x, y);
                fixed_[index] = flag != 0;
            }
        } else if (key == kSelection) {
            stage_ = restOf(line, key) == kStageTwo ? 1 : 0;
        }
    }
    return nameOk && sizeOk && rotationOk;
}

#include "jobs/ImageFileLoader.h"

#include "jobs/DamagedShot.h"
#include "jobs/Image.h"
#include "jobs/ImageMetadata.h"
#include "jobs/RawConverter.h"
#include "jobs/TiffFiles.h"
#include "jobs/TiffImageReader.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString withoutTrailingBlanks(QString text)
{
    int n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    text.truncate(n);
    return text;
}

// Make and model as cameras write them: trailing blanks off, and the make off
// the front of a model that repeats it ("Canon" + "Canon EOS 5D" -> "EOS 5D").
void tidyMakeAndModel(Image& image)
{
    image._make = withoutTrailingBlanks(image._make);
    image._model = withoutTrailingBlanks(image._model);
    if (!image._make.isEmpty() && image._model.startsWith(image._make)) {
        int i = image._make.size();
        while (i < image._model.size() && image._model.at(i) == QLatin1Char(' '))
            ++i;
        image._model = image._model.mid(i);
    }
}

// The TIFF header: byte order, then 42 (or 43 for a BigTIFF) in that order.
bool isTiffHeader(const QByteArray& head)
{
    return head.startsWith(QByteArrayLiteral("II*\0")) || head.startsWith(QByteArrayLiteral("MM\0*"))
           || head.startsWith(QByteArrayLiteral("II+\0")) || head.startsWith(QByteArrayLiteral("MM\0+"));
}

} // namespace

bool isDirectlyReadableSuffix(const QString& suffix)
{
    static const QStringList kDirect = {QStringLiteral("aix"), QStringLiteral("ase"), QStringLiteral("bmp"),
                                        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("tif"), QStringLiteral("tiff")};
    return kDirect.contains(suffix.toLower());
}

QStringList shotFileSuffixes()
{
    return {QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("png"), QStringLiteral("bmp"),
            // LibRaw's cameras, by the suffixes their makers give them.
            QStringLiteral("3fr"), QStringLiteral("ari"), QStringLiteral("arw"), QStringLiteral("bay"),
            QStringLiteral("cap"), QStringLiteral("cr2"), QStringLiteral("cr3"), QStringLiteral("crw"),
            QStringLiteral("dcr"), QStringLiteral("dcs"), QStringLiteral("dng"), QStringLiteral("drf"),
            QStringLiteral("eip"), QStringLiteral("erf"), QStringLiteral("fff"), QStringLiteral("iiq"),
            QStringLiteral("k25"), QStringLiteral("kdc"), QStringLiteral("mdc"), QStringLiteral("mef"),
            QStringLiteral("mos"), QStringLiteral("mrw"), QStringLiteral("nef"), QStringLiteral("nrw"),
            QStringLiteral("orf"), QStringLiteral("ori"), QStringLiteral("pef"), QStringLiteral("ptx"),
            QStringLiteral("pxn"), QStringLiteral("raf"), QStringLiteral("raw"), QStringLiteral("rw2"),
            QStringLiteral("rwl"), QStringLiteral("sr2"), QStringLiteral("srf"), QStringLiteral("srw"),
            QStringLiteral("x3f")};
}

int loadImageFile(Image& image, const QString& path, bool autoGain)
{
    image.reset();
    QString file = path;
    if (!isDirectlyReadableSuffix(QFileInfo(path).suffix())) {
        image._isRaw = true;
        file = convertRawFile(path, image._cancelCallback, image._callbackUserData, &image._loadProblem);
        if (file.isEmpty())
            return kLoadUnreadable;
    }

    QByteArray head;
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return kLoadUnreadable;
        head = f.read(10);
    }
    if (head.size() < 10)
        return kLoadUnreadable;

    bool loaded = false;
    if ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')) {
        TiffReadReport report;
        if (TIFF* tif = openTiffForReading(file, &report)) {
            loaded = readTiffImage(image, tif, kMaxLoadedImageSide, file);
            if (loaded && autoGain)
                image._rawImage.autoGain(false);
        } else if (isTiffHeader(head)) {
            image._loadProblem = damagedShotProblem(); // a TIFF whose directory cannot be read
        }
    } else if (head.startsWith("\xFF\xD8\xFF") // checked for damage once its size is known to be bounded:
               && !Image::declaresTooManyPixels(file) // a progressive JPEG's decoder holds all its coefficients
               && jpegData(file) == JpegData::Damaged) {
        // The decoder would hand out the picture with gray for what it could not decode.
        image._loadProblem = damagedShotProblem();
    } else if (head.mid(6, 4) == "JFIF" || head.mid(6, 4) == "Exif") {
        loaded = image.loadImage(file);
        if (loaded) {
            QByteArray icc;
            if (readJpegMetadata(file, icc, image._exifInfo, image._make, image._model))
                image._iccData = icc;
        }
    } else {
        loaded = image.loadImage(file);
    }
    tidyMakeAndModel(image);
    return loaded ? kLoadDone : kLoadFailed;
}

// A CxF file converted into reference texts. Refused, it must say why and
// leave the files it would have replaced as they were; converted, every file
// it wrote must read as a measurement file with one sample per row it
// counted.
#include "FuzzSupport.h"

#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"
#include "frontend/CxfReference.h"

#include <QFile>

#include <cmath>

namespace {

const QByteArray kEarlier = QByteArrayLiteral("an earlier reference\n");

void writeEarlier(const QString& path)
{
    QFile file(path);
    fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(kEarlier) == kEarlier.size(),
                  "the earlier reference could not be written");
}

bool isEarlier(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == kEarlier;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString cxf = fuzz::inputPath(data, size, "fuzz.cxf");
    const QString reference = QString::fromStdString(fuzz::scratchPath("Fuzz Reference.txt"));
    const QString targets[4] = {reference, cxfPageFileName(reference, 1), cxfPageFileName(reference, 2),
                                cxfPageFileName(reference, 3)};
    for (const QString& path : targets)
        writeEarlier(path);

    const CxfConversion conversion = convertCxf(cxf, reference);
    if (!conversion.ok) {
        fuzz::require(!conversion.error.isEmpty(), "a refused file without a reason");
        for (const QString& path : targets)
            fuzz::require(isEarlier(path), "a refused file changed a reference");
        return 0;
    }
    fuzz::require(!conversion.files.isEmpty() && conversion.rows > 0, "a conversion without rows");
    int rows = 0;
    for (const QString& path : conversion.files) {
        MeasurementSet set;
        initMeasurementSet(&set);
        fuzz::require(readMeasurementFile(QFile::encodeName(path).constData(), &set) == 0,
                      "a converted reference does not read");
        rows += set.sampleCount;
        for (int i = 0; i < set.sampleCount; ++i)
            for (float v : set.samples[i].Lab)
                fuzz::require(std::isfinite(v), "a converted reference holds a Lab value that is no number");
        freeMeasurementSet(&set);
    }
    fuzz::require(rows == conversion.rows, "a converted reference holds another number of rows");
    return 0;
}

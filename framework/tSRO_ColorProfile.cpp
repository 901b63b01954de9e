#include "framework/tSRO_ColorProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace {

bool writeWhole(const QString& destination, const QByteArray& bytes)
{
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// True when every entry of the table is the lightness curve L* = 100 x index / (count - 1).
bool isLstarTable(const std::vector<int>& table)
{
    if (table.size() < 2)
        return false;
    const double last = double(table.size() - 1);
    for (size_t i = 0; i < table.size(); ++i) {
        const double x = double(i) / last;
        const double y = x <= 0.08 ? x * 100.0 / 903.2962962962963 : std::pow((x + 0.16) / 1.16, 3.0);
        if (table[i] != int(std::floor(65535.0 * y + 0.5)))
            return false;
    }
    return true;
}

// Gamma of a table curve: sum of log10 of the positive entries over the sum of log10 of their indices.
double estimatedGamma(const std::vector<int>& table)
{
    double num = 0.0, den = 0.0;
    const double last = double(table.size() - 1);
    for (size_t i = 1; i + 1 < table.size(); ++i) {
        if (table[i] <= 0)
            continue;
        num += std::log10(table[i] / 65535.0);
        den += std::log10(double(i) / last);
    }
    return den != 0.0 ? num / den : 0.0;
}

} // namespace

QByteArray tSRO_ColorProfile::privateData() const
{
    QList<QByteArray> parts{QByteArrayLiteral("Tessaro")};
    const struct { tSRO_Signature tag; const char* name; } privateTags[] = {
        {iccSignature("Exif"), "Exif"}, {iccSignature("wofl"), "wofl"}, {iccSignature("targ"), "targ"}};
    for (const auto& t : privateTags) {
        QString text;
        if (getTextTag(t.tag, text))
            parts << QByteArray(t.name) << text.toUtf8();
    }
    if (parts.size() < 2)
        return QByteArray();
    return parts.join('\0');
}

bool tSRO_ColorProfile::saveAs(const QString& destination) const
{
    const QString source = filePath();
    if (!source.isEmpty() && QFileInfo(source).isFile()) {
        const QString sourceCanonical = QFileInfo(source).canonicalFilePath();
        if (sourceCanonical == QFileInfo(destination).canonicalFilePath())
            return true;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        return writeWhole(destination, in.readAll());
    }
    const QByteArray bytes = data();
    if (bytes.isEmpty())
        return false;
    return writeWhole(destination, bytes);
}

bool tSRO_ColorProfile::getColorants(double* red, double* green, double* blue) const
{
    if (red && !getXYZTag(iccSignature("rXYZ"), red))
        return false;
    if (green && !getXYZTag(iccSignature("gXYZ"), green))
        return false;
    if (blue && !getXYZTag(iccSignature("bXYZ"), blue))
        return false;
    return true;
}

bool tSRO_ColorProfile::getColorantArray(double (*xyz)[3]) const
{
    if (!xyz)
        return false;
    return getColorants(xyz[0], xyz[1], xyz[2]);
}

bool tSRO_ColorProfile::getPrimariesMatrix(double (*matrix)[3]) const
{
    if (!matrix)
        return false;
    double colorants[3][3];
    if (!getColorantArray(colorants))
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix[row][column] = colorants[column][row];
    return true;
}

bool tSRO_ColorProfile::getTRCInfo(std::vector<int>* tables, double* gammas, bool* isGamma, bool* isLstar) const
{
    for (int c = 0; c < 3; ++c) {
        if (tables)
            tables[c].clear();
        if (gammas)
            gammas[c] = 0.0;
        if (isGamma)
            isGamma[c] = false;
        if (isLstar)
            isLstar[c] = false;
    }
    const tSRO_Signature curves[3] = {iccSignature("rTRC"), iccSignature("gTRC"), iccSignature("bTRC")};
    for (int c = 0; c < 3; ++c) {
        std::vector<int> table;
        double gamma = 0.0;
        if (!getTRCTable(curves[c], table, gamma))
            return false;
        const bool pureGamma = gamma > 0.0;
        if (gammas)
            gammas[c] = pureGamma ? gamma : estimatedGamma(table);
        if (isGamma)
            isGamma[c] = pureGamma;
        if (isLstar)
            isLstar[c] = !pureGamma && isLstarTable(table);
        if (tables)
            tables[c] = std::move(table);
    }
    return true;
}

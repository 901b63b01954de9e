#pragma once
// CGATS texts of chart definitions and reference data built in the tests.

#include <QString>
#include <QStringList>

#include <string>

// A chart definition or reference text with the given field names and rows,
// each row its values joined by blanks.
inline QString cgatsText(const QStringList& fields, const QStringList& rows)
{
    QString text = QStringLiteral("IS12642\nORIGINATOR \"test\"\nDESCRIPTOR \"test chart\"\n");
    text += QStringLiteral("NUMBER_OF_FIELDS %1\nBEGIN_DATA_FORMAT\n").arg(fields.size());
    text += fields.join(QLatin1Char(' ')) + QStringLiteral("\nEND_DATA_FORMAT\n");
    text += QStringLiteral("NUMBER_OF_SETS %1\nBEGIN_DATA\n").arg(rows.size());
    for (const QString& row : rows)
        text += row + QLatin1Char('\n');
    text += QStringLiteral("END_DATA\n");
    return text;
}

// The field names prefix + start, start + step, ... end.
inline QStringList spectralFields(const QString& prefix, int start, int end, int step)
{
    QStringList names;
    for (int nm = start; nm <= end; nm += step)
        names << prefix + QString::number(nm);
    return names;
}

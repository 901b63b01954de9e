#include "BrokenReferences.h"

#include <QList>
#include <QRegularExpression>

#include <functional>

namespace brokenrefs {

namespace {

// The text with every data line (a line beginning with a sample's name)
// passed through `edit`; `format` replaces the field names.
QByteArray withRows(const QByteArray& text, const std::function<QByteArray(QList<QByteArray>)>& edit,
                    const QByteArray& format = QByteArray())
{
    static const QRegularExpression sample(QStringLiteral("^[A-D]0[1-6]\\s"));
    QByteArray out;
    for (const QByteArray& line : text.split('\n')) {
        if (!format.isEmpty() && line.startsWith("SAMPLE_ID"))
            out += format;
        else if (!format.isEmpty() && line.startsWith("NUMBER_OF_FIELDS"))
            out += "NUMBER_OF_FIELDS " + QByteArray::number(format.split(' ').size());
        else if (sample.match(QString::fromLatin1(line)).hasMatch())
            out += edit(line.simplified().split(' '));
        else
            out += line;
        out += '\n';
    }
    out.chop(1);
    return out;
}

// Drops the value at `index` of every row.
QByteArray withoutColumn(const QByteArray& text, int index, const QByteArray& format)
{
    return withRows(
        text,
        [index](QList<QByteArray> values) {
            values.removeAt(index);
            return values.join(' ');
        },
        format);
}

// The value at `index` of sample `id` replaced.
QByteArray withValue(const QByteArray& text, const QByteArray& id, int index, const QByteArray& value)
{
    return withRows(text, [&](QList<QByteArray> values) {
        if (values.value(0) == id)
            values[index] = value;
        return values.join(' ');
    });
}

} // namespace

std::vector<BrokenReference> brokenColorCheckers(const QByteArray& colorChecker)
{
    if (colorChecker.isEmpty())
        return {};
    QByteArray shortRow = withRows(colorChecker, [](QList<QByteArray> values) {
        if (values.value(0) == "B03")
            values.removeLast();
        return values.join(' ');
    });
    QByteArray noSamples = withRows(colorChecker, [](const QList<QByteArray>&) { return QByteArray("#"); });
    noSamples.replace("NUMBER_OF_SETS 24", "NUMBER_OF_SETS 0");
    return {
        {"no b* column", withoutColumn(colorChecker, 3, "SAMPLE_ID LAB_L LAB_A"),
         QStringLiteral("The reference \"%1\" lacks LAB_B, which its colours need.")},
        {"no L* column", withoutColumn(colorChecker, 1, "SAMPLE_ID LAB_A LAB_B"),
         QStringLiteral("The reference \"%1\" lacks LAB_L, which its colours need.")},
        {"no a* column", withoutColumn(colorChecker, 2, "SAMPLE_ID LAB_L LAB_B"),
         QStringLiteral("The reference \"%1\" lacks LAB_A, which its colours need.")},
        {"XYZ without its Z", withoutColumn(colorChecker, 3, "SAMPLE_ID XYZ_X XYZ_Y"),
         QStringLiteral("The reference \"%1\" lacks XYZ_Z, which its colours need.")},
        {"B03's a* written nan", withValue(colorChecker, "B03", 2, "nan"),
         QStringLiteral("Sample \"B03\" of the reference \"%1\" holds \"nan\" in LAB_A, which is not a number.")},
        {"B03's a* written inf", withValue(colorChecker, "B03", 2, "inf"),
         QStringLiteral("Sample \"B03\" of the reference \"%1\" holds \"inf\" in LAB_A, which is not a number.")},
        {"D01's L* 300", withValue(colorChecker, "D01", 1, "300"),
         QStringLiteral("Sample \"D01\" of the reference \"%1\" holds 300 in LAB_L, which no colour can have: L* "
                        "lies between 0 and 100.")},
        {"B03's line a value short", shortRow,
         QStringLiteral("Sample \"B03\" of the reference \"%1\" holds 3 values on its line where the format names 4 "
                        "fields.")},
        {"no samples", noSamples, QStringLiteral("The reference \"%1\" holds no samples.")},
    };
}

} // namespace brokenrefs

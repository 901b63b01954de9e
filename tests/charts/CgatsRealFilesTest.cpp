// Real CGATS files written by other programs, read by us and by lcms2's own
// CGATS parser: set counts, field names and values must agree, for the file
// as it stands and for the normaliser's output.

#include "CgatsTestSupport.h"
#include "charts/CgatsNormalizer.h"
#include "colour/CNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Lcms2Table {
    int sets = 0;
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> values;
};

// lcms2's view of the last table of a text (our parser keeps the last table
// of a multi-table file in the rows it overwrites); false when lcms2 refuses it.
bool readWithLcms2(const QByteArray& text, Lcms2Table& out, int& tableCount)
{
    cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char*) {});
    std::unique_ptr<void, void (*)(cmsHANDLE)> it8(
        cmsIT8LoadFromMem(nullptr, text.constData(), static_cast<cmsUInt32Number>(text.size())), cmsIT8Free);
    cmsSetLogErrorHandler(nullptr);
    if (!it8)
        return false;
    tableCount = static_cast<int>(cmsIT8TableCount(it8.get()));
    cmsIT8SetTable(it8.get(), static_cast<cmsUInt32Number>(tableCount - 1));
    out.sets = static_cast<int>(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"));
    char** names = nullptr;
    const int n = cmsIT8EnumDataFormat(it8.get(), &names);
    for (int i = 0; i < n; ++i)
        out.fields.emplace_back(names[i] ? names[i] : "");
    for (int r = 0; r < out.sets; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < n; ++c) {
            const char* v = cmsIT8GetDataRowCol(it8.get(), r, c);
            row.emplace_back(v ? v : "");
        }
        out.values.push_back(std::move(row));
    }
    return true;
}

// lcms2 reprints numbers ("0.00000" comes back as "0"); texts must be equal,
// numbers equal as numbers.
bool sameValue(const QString& ours, const std::string& theirs)
{
    const QByteArray o = ours.toLatin1();
    if (o.toStdString() == theirs)
        return true;
    double a = 0, b = 0;
    if (!parseDouble(o.toStdString(), a) || !parseDouble(theirs, b))
        return false;
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

::testing::AssertionResult agrees(const ParsedCgats<>& ours, const Lcms2Table& ref, int tableCount)
{
    if (ours.rc != 0)
        return ::testing::AssertionFailure() << "our parser failed: " << ours.messages().toStdString();
    const auto& p = ours.parser;
    if (p.numberOfSets() != ref.sets)
        return ::testing::AssertionFailure() << "sets " << p.numberOfSets() << " vs lcms2 " << ref.sets;
    if (p.numberOfFields() != static_cast<int>(ref.fields.size()))
        return ::testing::AssertionFailure() << "fields " << p.numberOfFields() << " vs lcms2 " << ref.fields.size();
    if (tableCount == 1) {
        QStringList theirs;
        for (const auto& f : ref.fields)
            theirs << QString::fromStdString(f);
        if (p.columnsInOrder() != theirs)
            return ::testing::AssertionFailure() << "names " << p.columnsInOrder().join(' ').toStdString()
                                                 << " vs lcms2 " << theirs.join(' ').toStdString();
    }
    for (size_t c = 0; c < ref.fields.size(); ++c) {
        const QString name = QString::fromStdString(ref.fields[c]);
        if (p.columnIndex(name) != static_cast<int>(c))
            return ::testing::AssertionFailure() << name.toStdString() << " in column " << p.columnIndex(name)
                                                 << ", lcms2 has it in " << c;
        for (int r = 0; r < ref.sets; ++r) {
            if (!sameValue(p.value(r, static_cast<int>(c)), ref.values[static_cast<size_t>(r)][c]))
                return ::testing::AssertionFailure()
                       << "set " << r << " field " << name.toStdString() << ": "
                       << p.value(r, static_cast<int>(c)).toStdString() << " vs lcms2 "
                       << ref.values[static_cast<size_t>(r)][c];
        }
    }
    return ::testing::AssertionSuccess();
}

QStringList realCgatsFiles()
{
    QStringList files;
    const QDir argyll(QStringLiteral("/usr/share/color/argyll/ref"));
    for (const QString& name : argyll.entryList({"*.sp", "*.cie", "*.ti1", "*.ti2", "*.ti3", "*.cal", "*.gam"},
                                                QDir::Files, QDir::Name))
        files << argyll.filePath(name);
    const QDir icc(QStringLiteral("/usr/share/color/icc"));
    for (const QString& name : icc.entryList({"*.ti3"}, QDir::Files, QDir::Name))
        files << icc.filePath(name);
    return files;
}

// Files our strict reading refuses as they stand, and why; the normaliser
// must still make them readable.
const std::map<QString, QString> kRefusedAsTheyStand = {
    // unquoted date after CREATED
    {"linear.cal", "illegal keyword value for CREATED in line 5\n"},
    {"strange.cal", "illegal keyword value for CREATED in line 5\n"},
    {"RefMediumGamut.gam", "illegal keyword value for CREATED in line 5\n"},
    // NUMBER_OF_FIELDS 9 over eight names: lcms2 refuses these too
    {"ColorChecker.ti2", ""},
    {"FograStrip3.ti1", ""},
};

} // namespace

TEST(CgatsRealFiles, AgreeWithLcms2AsTheyStandAndNormalised)
{
    const QStringList files = realCgatsFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "no CGATS files installed (Debian packages argyll, icc-profiles-free)";
    QuietDebugLog quiet;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        const QString base = QFileInfo(path).fileName();

        const QByteArray normalised = toBytes(normalizeCgatsText(raw.constData(), raw.size()));
        Lcms2Table reference;
        int tables = 0;
        // lcms2 reads the file itself where it can, else the repaired text.
        const bool lcmsReadsRaw = readWithLcms2(raw, reference, tables);
        if (!lcmsReadsRaw) {
            reference = Lcms2Table();
            ASSERT_TRUE(readWithLcms2(normalised, reference, tables)) << "lcms2 refuses the normalised text";
        }

        const ParsedCgats<> asItStands(raw);
        const auto refused = kRefusedAsTheyStand.find(base);
        if (refused != kRefusedAsTheyStand.end()) {
            EXPECT_EQ(asItStands.rc, -1);
            EXPECT_EQ(asItStands.messages(), refused->second);
        } else {
            EXPECT_TRUE(lcmsReadsRaw);
            EXPECT_TRUE(agrees(asItStands, reference, tables)) << "as it stands";
        }

        const ParsedCgats<> repaired(normalised);
        EXPECT_TRUE(agrees(repaired, reference, tables)) << "normalised";
        Lcms2Table second;
        int secondTables = 0;
        EXPECT_TRUE(readWithLcms2(normalised, second, secondTables)) << "lcms2 refuses the normalised text";
    }
}

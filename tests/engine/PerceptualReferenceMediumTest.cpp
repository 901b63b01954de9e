// The re-referral of a colorimetric table to the perceptual reference medium
// on its own: the kinds of table it turns, and every other kind left exactly
// as it was. How colour engines read the tables it turns is judged with
// lcms2 in the writers' tests.
#include "engine/PerceptualReferenceMedium.h"

#include "IccProfileChecks.h"
#include "colour/IccSignature.h"
#include "engine/IccByteWriter.h"
#include "engine/IccTagTypes.h"
#include "engine/IccWriter.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One A2B tag as the engine's writer serialises it: an 'mft2' or 'mAB '
// table of a neutral Lab grid, or an 'mAB ' matrix table of XYZ.
QByteArray engineTable(bool mab, bool matrix)
{
    ModelOwner o;
    ProfileModel& m = o.model;
    m.deviceSpace = sigRGB;
    m.connectionSpace = matrix ? sigXYZ : sigLab;
    m.a2b0IsMab = mab ? 1 : 0;
    m.a2b0Lut.type = iccSignature("mft2");
    m.a2b0AllocGrid = 1;
    IccWriter w;
    if (InitIccWriter(&w, &m, false) != kEngineOk)
        return QByteArray();
    if (matrix) {
        const float rows[9] = {0.4361f, 0.3851f, 0.1431f, 0.2225f, 0.7169f, 0.0606f, 0.0139f, 0.0971f, 0.7141f};
        std::memcpy(m.p1mx, rows, sizeof rows);
        FillMatrixMabRecord(&w, &m.a2b0Mab, sigRGB);
    } else if (mab) {
        const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        std::memcpy(m.a2b0Mab.matrix, identity, sizeof identity);
    }
    std::vector<uint8_t> bytes(mab ? mabTagSize(m.a2b0Mab) : lutTagSize(m.a2b0Lut));
    IccByteWriter out(bytes.data(), bytes.size());
    const uint32_t size = mab ? WriteMabTag(out, m.a2b0Mab) : WriteLutTag(out, m.a2b0Lut);
    return size != 0 && out.ok() ? QByteArray(reinterpret_cast<const char*>(bytes.data()), int(size)) : QByteArray();
}

QByteArray withBytes(QByteArray table, size_t at, const QByteArray& replacement)
{
    table.replace(int(at), replacement.size(), replacement);
    return table;
}

bool refer(QByteArray& table, uint32_t space)
{
    return referTableToPerceptualMedium(reinterpret_cast<uint8_t*>(table.data()), size_t(table.size()), space);
}

} // namespace

TEST(PerceptualReferenceMedium, TurnsTheEnginesTablesAndLeavesEveryOtherAsItWas)
{
    const QByteArray mft2 = engineTable(false, false);
    const QByteArray mabLab = engineTable(true, false);
    const QByteArray mabMatrix = engineTable(true, true);
    ASSERT_FALSE(mft2.isEmpty());
    ASSERT_FALSE(mabLab.isEmpty());
    ASSERT_FALSE(mabMatrix.isEmpty());
    const size_t bCurve = be32(mabLab, 12), matrix = be32(mabLab, 16);
    const size_t mCurve = be32(mabLab, 20), grid = be32(mabLab, 24);

    const struct {
        const char* name;
        QByteArray table;
        uint32_t space;
        bool turned;
    } cases[] = {
        {"'mft2' of Lab", mft2, sigLab, true},
        {"'mft2' of XYZ", mft2, sigXYZ, true},
        {"'mAB ' of Lab", mabLab, sigLab, true},
        {"'mAB ' matrix of XYZ", mabMatrix, sigXYZ, true},
        {"connection space of another kind", mft2, iccSignature("RGB "), false},
        {"'mft1'", withBytes(mft2, 0, "mft1"), sigLab, false},
        {"'mft2' with two outputs", withBytes(mft2, 9, QByteArray(1, '\2')), sigLab, false},
        {"'mft2' with output tables of one entry", withBytes(mft2, 50, QByteArray("\0\1", 2)), sigLab, false},
        {"'mft2' cut short", mft2.left(mft2.size() - 4), sigLab, false},
        {"'mAB ' whose B curve bends", withBytes(mabLab, bCurve + 12 + 200, QByteArray("\0\0", 2)), sigLab, false},
        {"'mAB ' of Lab through a matrix", withBytes(mabLab, matrix, QByteArray("\0\0\200\0", 4)), sigLab, false},
        {"'mAB ' of Lab through an M curve", withBytes(mabLab, mCurve + 8 + 4 + 2, QByteArray("\0\0", 2)), sigLab,
         false},
        {"'mAB ' of an 8-bit grid", withBytes(mabLab, grid + 16, QByteArray(1, '\1')), sigLab, false},
        {"'mAB ' whose grid passes the end", withBytes(mabLab, grid, QByteArray(3, char(200))), sigLab, false},
        {"'mAB ' matrix whose matrix passes the end", withBytes(mabMatrix, 16, QByteArray("\0\1\0\0", 4)), sigXYZ,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray table = c.table;
        EXPECT_EQ(refer(table, c.space), c.turned);
        if (c.turned)
            EXPECT_NE(table, c.table);
        else
            EXPECT_EQ(table, c.table) << "left as it was";
    }
}

// The quality-control method table: every method's limits, and which limits a
// method keeps from the one applied before it.
#include "app/QcThresholds.h"

#include <gtest/gtest.h>

#include <ostream>

// Found by argument-dependent lookup from inside GoogleTest, so in the record's namespace.
static bool operator==(const QcThresholds& a, const QcThresholds& b)
{
    return a.maxDeltaE == b.maxDeltaE && a.overallDeltaE == b.overallDeltaE && a.neutralLight == b.neutralLight
           && a.neutralChroma == b.neutralChroma && a.neutralDeltaE == b.neutralDeltaE
           && a.highlightGainLo == b.highlightGainLo && a.highlightGainHi == b.highlightGainHi
           && a.gainLo == b.gainLo && a.gainHi == b.gainHi;
}

void PrintTo(const QcThresholds& t, std::ostream* os)
{
    *os << "{maxDE " << t.maxDeltaE << ", overall " << t.overallDeltaE << ", nL " << t.neutralLight << ", nC "
        << t.neutralChroma << ", nDE " << t.neutralDeltaE << ", highlight " << t.highlightGainLo << ".."
        << t.highlightGainHi << ", gain " << t.gainLo << ".." << t.gainHi << "}";
}

TEST(QcThresholds, EveryMethodSetsItsRowAndKeepsTheRest)
{
    // Applied once over the start values and once over a state whose every
    // limit is distinct, so each kept cell shows where it came from.
    const QcThresholds odd{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5};
    const double kStartNeutralDE = 2.828;
    struct Case {
        int method;
        double maxDE, overall, nL, nC;
        double nDE; // < 0: kept
        double hlLo, hlHi, gLo, gHi;
    };
    const Case cases[] = {
        {0, 15, 5, 2, 3, -1, 80, 108, 10, 200},  {1, 15, 5, 2, 3, -1, 80, 108, 60, 140},
        {2, 10, 4, 2, 3, -1, 80, 108, 70, 130},  {3, 10, 4, 2, 2, -1, 80, 108, 70, 130},
        {4, 15, 5, 3, 3, -1, 80, 108, 60, 140},  {5, 15, 5, 4, 5, -1, 80, 108, 30, 160},
        {6, 18, 5, 2, 3, 2.83, 80, 108, 10, 200}, {7, 18, 5, 2, 3, 2.83, 80, 108, 60, 140},
        {8, 10, 5, 2, 3, 2.83, 80, 108, 70, 130}, {9, 10, 4, 2, 3, -1, 80, 108, 70, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const QcThresholds fromStart = qcThresholdsAfterMethod(kQcThresholdsAtStart, c.method);
        const QcThresholds fromOdd = qcThresholdsAfterMethod(odd, c.method);
        const QcThresholds expectStart{c.maxDE, c.overall, c.nL, c.nC, c.nDE < 0 ? kStartNeutralDE : c.nDE,
                                       c.hlLo,  c.hlHi,    c.gLo, c.gHi};
        QcThresholds expectOdd = expectStart;
        expectOdd.neutralDeltaE = c.nDE < 0 ? odd.neutralDeltaE : c.nDE;
        EXPECT_EQ(fromStart, expectStart);
        EXPECT_EQ(fromOdd, expectOdd);
        ASSERT_NE(findQcMethodThresholds(c.method), nullptr);
        EXPECT_EQ(findQcMethodThresholds(c.method)->setsNeutralDeltaE, c.nDE > 0);
    }
    for (const int keepsAll : {10, -1, 11, 1000}) {
        SCOPED_TRACE(keepsAll);
        EXPECT_EQ(findQcMethodThresholds(keepsAll), nullptr);
        EXPECT_EQ(qcThresholdsAfterMethod(odd, keepsAll), odd);
    }
}

TEST(QcThresholds, StartValuesBelongToNoMethod)
{
    EXPECT_EQ(kQcThresholdsAtStart, (QcThresholds{10, 3, 2, 2, 2.828, 80, 108, 70, 130}));
    // Methods 6 to 8 write 2.83; returning to a method that keeps the neutral
    // limit must not bring back the start value.
    const QcThresholds after6then0 = qcThresholdsAfterMethod(qcThresholdsAfterMethod(kQcThresholdsAtStart, 6), 0);
    EXPECT_EQ(after6then0.neutralDeltaE, 2.83);
}

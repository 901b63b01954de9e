// The engine's scan preferences are read by the colour library's set analyses,
// so their record header must stand alone below the engine.
#include "engine/ScanPrefsRecord.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(ScanPrefsRecord, IsPlainAndZeroInitialised)
{
    static_assert(std::is_trivially_copyable<ScanPrefs>::value, "a plain record");
    const ScanPrefs prefs {};
    EXPECT_EQ(prefs.added_point_file[kScanPrefsAddedPointFileSize - 1], '\0');
}

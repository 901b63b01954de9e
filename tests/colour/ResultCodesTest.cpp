#include "colour/ResultCodes.h"

#include <gtest/gtest.h>

TEST(ResultCodes, NegativeCodesHaveTheirSixteenBitForm)
{
    EXPECT_EQ(errOutOfMemory, static_cast<uint16_t>(-108));
    EXPECT_EQ(errCurveSize, static_cast<uint16_t>(-99));
    EXPECT_EQ(errFile, static_cast<uint16_t>(-1));
    EXPECT_EQ(errCurveSize, 65437);
}

TEST(ResultCodes, NameShowsHexAndName)
{
    EXPECT_EQ(resultCodeName(errIndexRange), "0x8004 (errIndexRange)");
    EXPECT_EQ(resultCodeName(errOutOfMemory), "0xFF94 (errOutOfMemory)");
    EXPECT_EQ(resultCodeName(0x1234), "0x1234 (unknown)");
}

/*
 * Checks that numbers are written and read with a decimal point whatever the user's locale is, and
 * that the parsers refuse malformed text.
 */
#include "colour/CNumbers.h"

#include "TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>

TEST(CNumbers, FormatAndParseIgnoreTheUsersLocale)
{
    OMBREL_COMMA_LOCALE(locale);
    // The locale really is active: printf would write a comma.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 1.5);
    ASSERT_STREQ(buf, "1,50");

    EXPECT_EQ(formatFixed(1.5, 2), "1.50");
    EXPECT_EQ(formatFixed(96.422, 4), "96.4220");
    // A negative value that rounds to zero must lose its minus sign.
    EXPECT_EQ(formatFixed(-0.00001, 3), "0.000");
    EXPECT_EQ(formatFixed(-2.25, 1), "-2.2"); // round half to even, as printf does
    EXPECT_EQ(formatFixed(7.25, 1, 4), " 7.2"); // "%4.1f"
    EXPECT_EQ(formatFixed(359.04, 1, 4), "359.0");
    EXPECT_EQ(formatGeneral(0.1), "0.1");
    EXPECT_EQ(formatGeneral(1234567.0, 3), "1.23e+06");
    EXPECT_EQ(formatInteger(-42), "-42");

    double v = 0;
    EXPECT_TRUE(parseDouble("82.521", v));
    EXPECT_DOUBLE_EQ(v, 82.521);
    // Surrounding blanks and a leading plus are accepted.
    EXPECT_TRUE(parseDouble(" +3.5e2 ", v));
    EXPECT_DOUBLE_EQ(v, 350.0);
    // A marker value: a refused text must leave the output untouched.
    v = 7;
    EXPECT_FALSE(parseDouble("82,521", v));
    EXPECT_EQ(v, 7);
}

TEST(CNumbers, RejectsWhatIsNotANumber)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // The whole text has to form a number, so an exponent without digits is refused, while digits
    // may be absent on one side of the point.
    const Case cases[] = {{"", false}, {"abc", false}, {"1.2.3", false}, {"--1", false},
                          {"+-1", false}, {"1e", false}, {"-0.5", true}, {".5", true}, {"5.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 0;
        EXPECT_EQ(parseDouble(c.text, v), c.ok);
    }
    long long i = 0;
    EXPECT_TRUE(parseInteger("+17", i));
    EXPECT_EQ(i, 17);
    EXPECT_FALSE(parseInteger("99999999999999999999", i)) << "overflow must be refused";
    EXPECT_FALSE(parseInteger("1.0", i));

    double p = 0;
    // The result is the number of characters used, here the four of 12.5, and 0 if no number
    // starts the text.
    EXPECT_EQ(parseDoublePrefix("12.5abc", p), 4u);
    EXPECT_DOUBLE_EQ(p, 12.5);
    EXPECT_EQ(parseDoublePrefix("x", p), 0u);
}

/*
 * Checks the curve container that keeps points and table limits for each channel. The curve type
 * decides how many channels exist, and an index outside them is harmless. The stored points can be
 * handed out as a table or as a spline, or inverted in place.
 */
#include "framework/tSRO_ColorCurve.h"

#include <gtest/gtest.h>

#include <map>

using Points = std::map<double, double>;

TEST(ColorCurve, ChannelsFollowTheCurveType)
{
    tSRO_ColorCurve curve;
    EXPECT_EQ(curve.curveType(), "rgb");
    EXPECT_EQ(tSRO_ColorCurve::channelCountOfType("rgb"), 3);
    EXPECT_EQ(tSRO_ColorCurve::channelCountOfType(""), 0);

    curve.setPoint(0.5, 0.6, 2);
    curve.setTableParameters(0, 1, 0, 2, 2);
    // Indices outside the channels are ignored by setters and empty to getters.
    for (int bad : {-1, 3}) {
        curve.setPoint(0.1, 0.1, bad);
        curve.setTableParameters(1, 1, 1, 1, bad);
        EXPECT_TRUE(curve.isEmpty(bad));
        EXPECT_EQ(curve.channel(bad), nullptr);
        EXPECT_TRUE(curve.getBezierLut(bad).isEmpty());
        EXPECT_TRUE(curve.getSpline(bad).isEmpty());
    }
    EXPECT_TRUE(curve.isEmpty(0));
    EXPECT_FALSE(curve.isEmpty(2));

    // Setting the type the curve already has must keep its points and limits.
    curve.setCurveType("rgb");
    ASSERT_NE(curve.channel(2), nullptr);
    EXPECT_EQ(curve.channel(2)->points, (Points{{0.5, 0.6}}));
    EXPECT_EQ(curve.channel(2)->yMax, 2.0);

    // Another type starts with empty channels. Type n has one channel, so index 1 is now outside.
    curve.setCurveType("n");
    EXPECT_TRUE(curve.isEmpty(0));
    EXPECT_EQ(curve.channel(1), nullptr);
    EXPECT_EQ(curve.channel(0)->yMax, 0.0);

    curve.clear();
    EXPECT_EQ(curve.curveType(), "");
    EXPECT_EQ(curve.channel(0), nullptr);
}

TEST(ColorCurve, HandsPointsOutAsTableAndSpline)
{
    tSRO_ColorCurve curve;
    curve.setCurveType("n");
    curve.setPoint(0, 0.1, 0);
    curve.setPoint(1, 0.9, 0);
    curve.setPoint(0.5, 0.4, 0);

    // The table works in percent, so the point (0.5, 0.4) arrives as (50, 40), while the spline
    // below keeps the values from 0 to 1.
    tSRO_BezierLut lut = curve.getBezierLut(0);
    EXPECT_EQ(lut.points(), (Points{{0, 10}, {50, 40}, {100, 90}}));
    EXPECT_EQ(lut.lutSize(), 256);
    EXPECT_EQ(lut.maxValue(), 255.0);

    tSRO_Spline1 spline = curve.getSpline(0);
    EXPECT_EQ(spline.points(), (Points{{0, 0.1}, {0.5, 0.4}, {1, 0.9}}));
}

TEST(ColorCurve, InvertExchangesAxesAndKeepsTheLargestX)
{
    tSRO_ColorCurve curve;
    curve.setCurveType("n");
    curve.setPoint(0, 0, 0);
    curve.setPoint(0.5, 0.5, 0);
    curve.setPoint(1, 0.5, 0);
    curve.setTableParameters(0.1, 0.9, 0.2, 0.8, 0);
    // Exchanging the axes turns (0.5, 0.5) and (1, 0.5) into two points at x = 0.5. The one from
    // the largest old x stays, which gives (0.5, 1). The limits of x and y change places too, and
    // inverting the missing channel 1 has no effect.
    curve.invert(0);
    curve.invert(1);

    const tSRO_ColorCurve::Channel* c = curve.channel(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->points, (Points{{0, 0}, {0.5, 1}}));
    EXPECT_EQ(c->xMin, 0.2);
    EXPECT_EQ(c->xMax, 0.8);
    EXPECT_EQ(c->yMin, 0.1);
    EXPECT_EQ(c->yMax, 0.9);
}

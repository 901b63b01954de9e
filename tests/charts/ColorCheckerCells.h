#pragma once
// The ColorChecker 24 for the chart search's tests: its patches as an sRGB
// picture shows them and its reference (Argyll's ColorChecker.cie), as the
// program's chart model hands them to the search.

#include "charts/ChartGridCheck.h"

#include <QColor>

namespace colorchecker {

// Row by row, dark skin first, black last.
inline QColor srgb(int cell)
{
    static const int rgb[24][3] = {
        {115, 82, 68},  {194, 150, 130}, {98, 122, 157}, {87, 108, 67},  {133, 128, 177}, {103, 189, 170},
        {214, 126, 44}, {80, 91, 166},   {193, 90, 99},  {94, 60, 108},  {157, 188, 64},  {224, 163, 46},
        {56, 61, 150},  {70, 148, 73},   {175, 54, 60},  {231, 199, 31}, {187, 86, 149},  {8, 133, 161},
        {243, 243, 242}, {200, 200, 200}, {160, 160, 160}, {122, 122, 121}, {85, 85, 85},  {52, 52, 52}};
    return QColor(rgb[cell][0], rgb[cell][1], rgb[cell][2]);
}

inline ChartCellFacts facts()
{
    static const float lab[24][3] = {
        {37.99f, 13.56f, 14.06f},  {65.71f, 18.13f, 17.81f},  {49.93f, -4.88f, -21.93f}, {43.14f, -13.10f, 21.91f},
        {55.11f, 8.84f, -25.40f},  {70.72f, -33.40f, -0.20f}, {62.66f, 36.07f, 57.10f},  {40.02f, 10.41f, -45.96f},
        {51.12f, 48.24f, 16.25f},  {30.33f, 22.98f, -21.59f}, {72.53f, -23.71f, 57.26f}, {71.94f, 19.36f, 67.86f},
        {28.78f, 14.18f, -50.30f}, {55.26f, -38.34f, 31.37f}, {42.10f, 53.38f, 28.19f},  {81.73f, 4.04f, 79.82f},
        {51.94f, 49.99f, -14.57f}, {51.04f, -28.63f, -28.64f}, {96.54f, -0.43f, 1.19f},  {81.26f, -0.64f, -0.34f},
        {66.77f, -0.73f, -0.50f},  {50.87f, -0.15f, -0.27f},  {35.66f, -0.42f, -1.23f},  {20.46f, -0.08f, -0.97f}};
    ChartCellFacts f;
    f.rows = 4;
    f.columns = 6;
    for (int i = 0; i < 24; ++i) {
        f.lightness.push_back(lab[i][0]);
        f.a.push_back(lab[i][1]);
        f.b.push_back(lab[i][2]);
        f.neutral.push_back(i >= 18);
    }
    return f;
}

} // namespace colorchecker

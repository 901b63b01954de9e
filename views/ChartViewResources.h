#pragma once
// The chart views' own pictures (ChartViews.qrc: the picture for an unknown
// target, the icons of the lightness control), linked in from this static
// library only once somebody asks for them.

void initChartViewResources();

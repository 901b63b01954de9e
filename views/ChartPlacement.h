#pragma once
// Where the chart item puts a chart's patch grid on a newly loaded shot, as
// rules apart from the item: the four corners as fractions of the (turned,
// shrunken) search picture, from the chart finder or from what is known of
// the chart, the check that throws out implausible finder results, the
// cache's half-turn, the pixel corners, and the search over the four
// rotations by the live preview's score.

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QImage;
class TargetDescription;

// Top-left, top-right, bottom-left, bottom-right; x and y as fractions of
// the picture's width and height.
using CornerFractions = std::array<QPointF, 4>;

namespace chartplacement {

// A search below this average delta-E has found the chart's rotation.
constexpr double kGoodScore = 10.0;

// Fewer than 10 patches, or a model that names an ISO 12641-2 chart (blanks
// left out): such charts are placed by fixed margins and never turned.
bool isFewPatchChart(const TargetDescription& description);

// Fixed margins of few-patch charts: x 5 % and 95 %, y 3 % and 97 %.
CornerFractions fewPatchCorners();
// Chart data turned into a picture at 100 pixels a patch with a 20 pixel
// margin around the `columns` x `rows` patches.
CornerFractions chartDataCorners(int columns, int rows);
// A chart the program rendered: the description's corner points over the
// picture's size; the whole picture when the bottom-right x is 0.
CornerFractions renderedChartCorners(const TargetDescription& description, const QSize& pictureSize);
// What stands in for a finder result that is not plausible: 10 % to 90 %.
CornerFractions fallbackCorners();

// The finder's corners are kept only when opposite steps of the corner
// walk (top-left, top-right, bottom-left, bottom-right, back) have lengths
// within 0.6 .. 1.5 of each other and directions within 0.3 of a turn (by
// their absolute values on a scale of 100 a turn, halves folded back).
bool finderCornersPlausible(const CornerFractions& corners);

// The corners turned by half a turn about the picture's centre, their
// order reversed so each keeps its role: what a cache entry of one frame
// is in the frame 180 degrees on.
CornerFractions turnedHalfway(const CornerFractions& corners);

// The chart finder over an ARGB32 picture (its pixels are white-balanced
// in place); false when it finds no chart.
bool findCorners(QImage& picture, int rows, int columns, CornerFractions& corners);

// The size the finder searches at: both sides divided by
// max(W, H, 1) / 500 (integer division; no division below 2), rounded.
QSize searchSize(const QSize& pictureSize);

// A corner fraction as a pixel of the turned shot: the raw image's width
// (height) times the fraction, carried from the picture's frame into the
// turned one by the searched picture's side over the search width (height).
QPoint cornerPixel(const QPointF& fraction, const QSize& rawSize, const QSize& searchedPicture,
                   const QSize& searchSize);

// The angles a search tries: 0 only, or 0, 90, 180 and 270.
std::vector<int> searchAngles(bool uprightOnly);

// Tries the angles in order, `score` placing the grid at each: a score of 0
// or more is kept, and any score below kGoodScore ends the search. The
// angle of the smallest score kept when that is below kGoodScore, else 0.
int searchRotation(bool uprightOnly, const std::function<double(int angle)>& score);

} // namespace chartplacement

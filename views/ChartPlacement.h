#pragma once
// Where the chart item puts a chart's patch grid on a newly loaded shot, as
// rules apart from the item: the four corners as fractions of the turned
// picture, from the chart search or from what is known of the chart, the
// check that throws out implausible outlines, the cache's half-turn, the
// pixel corners, the turn that shows a found chart upright, the check of
// the placed grid, and the choice among placements by the live preview's
// score.

#include "charts/ChartGridCheck.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <array>
#include <vector>

class PatchGrid;
class QImage;
class TargetDescription;

// Top-left, top-right, bottom-left, bottom-right; x and y as fractions of
// the picture's width and height.
using CornerFractions = std::array<QPointF, 4>;

namespace chartplacement {

// A placement that passed its check with a live preview below this average
// delta-E needs no other tried.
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
// Where the grid waits for the user when the chart is not found: 10 % to 90 %.
CornerFractions fallbackCorners();

// An outline is kept only when opposite steps of the corner walk (top-left,
// top-right, bottom-left, bottom-right, back) have lengths within 0.6 .. 1.5
// of each other and directions within 0.3 of a turn (by their absolute
// values on a scale of 100 a turn, halves folded back).
bool finderCornersPlausible(const CornerFractions& corners);

// The corners turned by half a turn about the picture's centre, their
// order reversed so each keeps its role: what a cache entry of one frame
// is in the frame 180 degrees on.
CornerFractions turnedHalfway(const CornerFractions& corners);

// The size the finder of runs searches at: both sides divided by
// max(W, H, 1) / 500 (integer division; no division below 2), rounded.
QSize searchSize(const QSize& pictureSize);

// A corner fraction as a pixel of the turned shot: the raw image's width
// (height) times the fraction, carried from the picture's frame into the
// turned one by the searched picture's side over the search width (height).
QPoint cornerPixel(const QPointF& fraction, const QSize& rawSize, const QSize& searchedPicture,
                   const QSize& searchSize);

// The shot's pixels as the view shows them turned by `angle` (0, 90, 180
// or 270 degrees clockwise): the turned picture starts at (0, 0).
QTransform turnedFrame(int angle, const QSize& shotSize);

// The quarter turn of the view that shows upright a chart whose outline
// corners (top-left, top-right, bottom-left, bottom-right of its cells)
// lie at `corners` in the shot.
int uprightAngle(const std::array<QPointF, 4>& corners);

// The outline corners in the shot as fractions of the view turned by
// `angle`; each corner keeps its role.
CornerFractions cornersInFrame(const std::array<QPointF, 4>& corners, int angle, const QSize& shotSize);

// One placement tried on a shot: its turn, whether its grid passed the
// check of its cells, and the live preview's score (negative: none).
struct TriedPlacement {
    int angle = 0;
    bool passed = false;
    double score = -1;
};

// Whether trying more placements can still find a better one: not after a
// placement that passed with a good score.
bool worthTryingOn(const TriedPlacement& last);

// Which placement to keep: of those that passed, the one with the smallest
// score (one without a score after any with one, the first on ties); -1
// when none passed.
int choosePlacement(const std::vector<TriedPlacement>& tried);

// The check of the grid as placed: each cell of `grid` (in the frame the
// view shows, `shotToFrame` from the shot) sampled in `picture`, the shot
// reduced by `reduction`.
GridVerdict judgePlacedGrid(const PatchGrid& grid, const QTransform& shotToFrame, const QImage& picture,
                            int reduction, const ChartCellFacts& facts);

} // namespace chartplacement

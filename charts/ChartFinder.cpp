// Chart finder: runs of even colour per pixel row, stacked into patch
// candidates, clustered by area, linked into a grid, outline from the grid.
#include "charts/ChartFinder.h"
#include "charts/ChartFinder_p.h"

#include "colour/ColourConversions.h"
#include "colour/DeltaE.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace chartfinder {

int chainStepCount(double d, double s)
{
    if (d > 3.5 * s)
        return 0;
    if (d > 2.5 * s)
        return 3;
    if (d > 1.5 * s)
        return 2;
    return 1;
}

bool patchShapeValid(long long S, int W, int H, float shapeTolerance)
{
    // A one-row or one-column stack has no area to fill.
    if (W <= 0 || H <= 0)
        return false;
    const double fill = double(S) / (double(W) * double(H));
    const double ratio = double(std::max(W, H)) / double(std::min(W, H));
    return fill > 0.5 && ratio <= double(shapeTolerance);
}

bool areasCluster(int founderArea, int area)
{
    const int larger = std::max(founderArea, area);
    const int smaller = std::min(founderArea, area);
    if (smaller <= 0)
        return larger <= 0;
    return double(larger) / double(smaller) <= 1.4;
}

} // namespace chartfinder

namespace {

using chartfinder::areasCluster;
using chartfinder::chainStepCount;
using chartfinder::patchShapeValid;

constexpr float kSplitDifference = 15.0f;
constexpr double kNoSpacing = 9999.0;

struct Run {
    float rgb[3] = {0, 0, 0};
    float lab[3] = {0, 0, 0};
    float hue = 0, lightness = 0, saturation = 0;
    int start = 0, end = 0;
};

struct Candidate {
    bool valid = false;
    int area = 0;
    float cx = 0, cy = 0;
    int right = -1, down = -1;
    float rightAngle = 0, downAngle = 0;
    std::vector<int> rows;
    std::vector<Run> runs;
};

struct Point {
    double x = 0, y = 0;
};

struct Step {
    bool found = false;
    double x = 0, y = 0;
    double angle = 0;
};

void rgbToLab(const float rgb[3], float lab[3])
{
    float xyz[3];
    rgb16ToXYZ(rgb[0] * 257.0f, rgb[1] * 257.0f, rgb[2] * 257.0f, xyz[0], xyz[1], xyz[2], 2.2f, true);
    xyzToLab(xyz, lab);
}

// Direction of a vector in degrees on -180..180.
double direction(double x, double y)
{
    float c = 0, h = 0;
    labToLCh(float(x), float(y), c, h);
    double d = h;
    if (d >= 180.0)
        d -= 360.0;
    return d;
}

class ChartFinder {
public:
    ChartFinder(uint32_t* pixels, int width, int height) : m_pixels(pixels), m_width(width), m_height(height)
    {
        whiteBalance();
    }

    uint16_t find(double xs[4], double ys[4], int rows, int columns);

private:
    void whiteBalance();
    void splitRows();
    bool grow(int y, int runIndex, float threshold, Candidate& c) const;
    void consume(const Candidate& c);
    void clusterCandidates();
    void computeSteps();
    void linkFrom(int start);
    void linkAll();
    int countChain(int from, bool rightward, double s, bool cut, int* last);
    void unlinkChain(int from, bool rightward);
    bool chains(int rows, int columns, Point corners[4]);
    bool chainEnd(int from, const std::vector<int>& step, Point& previous, Point& last) const;
    bool missingCorner(int k, const int patchAt[4], Point& corner) const;
    void extremes(Point corners[4]) const;
    void strip(Point corners[4]);
    bool referencePatches(int columns, Point corners[4]) const;
    bool plausibleOutline(const Point corners[4]) const;
    Point runPoint(const Candidate& c, int corner) const;
    double gapBeside(const Candidate& c) const;
    size_t pixelCount() const { return size_t(m_width) * size_t(m_height); }

    uint32_t* m_pixels;
    int m_width, m_height;
    std::vector<std::vector<Run>> m_rowRuns;
    std::vector<Candidate> m_candidates;
    float m_shapeTolerance = 1.25f;
    Step m_horizontal, m_vertical;
    int m_startPatch = 0;
};

void ChartFinder::whiteBalance()
{
    const size_t n = pixelCount();
    int ref[3] = {0, 0, 0};
    double best = -1.0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = m_pixels[i];
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        const double brightness = (r + g + b) / 3.0;
        if (brightness > best) {
            best = brightness;
            ref[0] = r;
            ref[1] = g;
            ref[2] = b;
        }
    }
    // A channel without reference light carries nothing: it becomes 0.
    float gains[3];
    for (int k = 0; k < 3; ++k)
        gains[k] = ref[k] > 0 ? 255.0f / float(ref[k]) : 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = m_pixels[i];
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k) {
            const int shift = 16 - 8 * k;
            int v = int(float((p >> shift) & 0xFF) * gains[k]);
            v = std::clamp(v, 0, 255);
            out |= uint32_t(v) << shift;
        }
        m_pixels[i] = out;
    }
}

void ChartFinder::splitRows()
{
    m_rowRuns.assign(size_t(m_height), {});
    auto record = [](std::vector<Run>& runs, int start, int end, const double sum[3], int count) {
        Run r;
        for (int k = 0; k < 3; ++k)
            r.rgb[k] = float(sum[k] / count);
        rgbToLab(r.rgb, r.lab);
        rgbToHSL(r.rgb, r.hue, r.lightness, r.saturation);
        r.start = start;
        r.end = end;
        runs.push_back(r);
    };
    for (int y = 0; y < m_height; ++y) {
        std::vector<Run>& runs = m_rowRuns[size_t(y)];
        const uint32_t* row = m_pixels + size_t(y) * size_t(m_width);
        double sum[3] = {0, 0, 0};
        int count = 0, runStart = 0;
        bool ended = false;
        for (int i = 0; i < m_width; ++i) {
            const float px[3] = {float((row[i] >> 16) & 0xFF), float((row[i] >> 8) & 0xFF), float(row[i] & 0xFF)};
            if (i > 0) {
                float mean[3], meanLab[3], pxLab[3];
                for (int k = 0; k < 3; ++k)
                    mean[k] = float(sum[k] / count);
                rgbToLab(mean, meanLab);
                rgbToLab(px, pxLab);
                if (deltaE94(pxLab, meanLab) > kSplitDifference) {
                    record(runs, runStart, i - 1, sum, count);
                    ended = true;
                    runStart = i;
                    sum[0] = sum[1] = sum[2] = 0;
                    count = 0;
                } else if (!ended && i == m_width - 1) {
                    record(runs, 0, i - 1, sum, count);
                }
            }
            for (int k = 0; k < 3; ++k)
                sum[k] += px[k];
            ++count;
        }
    }
}

bool sameColour(const Run& a, const Run& b)
{
    return deltaE94(a.lab, b.lab) <= kSplitDifference;
}

bool ChartFinder::grow(int y, int runIndex, float threshold, Candidate& c) const
{
    const Run& seed = m_rowRuns[size_t(y)][size_t(runIndex)];
    if (seed.start == 0 || seed.end <= seed.start)
        return false;
    if (!(seed.lightness >= threshold || seed.saturation >= 50.0f) || seed.end - seed.start < 5 ||
        y >= m_height - 1)
        return false;
    c = Candidate();
    c.rows.push_back(y);
    c.runs.push_back(seed);
    Run last = seed;
    for (int yy = y + 1; yy < m_height; ++yy) {
        bool accepted = false;
        for (const Run& r : m_rowRuns[size_t(yy)]) {
            if (r.end < last.start || r.start > last.end)
                continue;
            if (r.end - r.start + 1 < 5)
                continue;
            if (!(r.lightness >= threshold || (r.lightness >= 10.0f && r.saturation >= 50.0f)))
                continue;
            if (!sameColour(r, last))
                continue;
            c.rows.push_back(yy);
            c.runs.push_back(r);
            c.area += r.end - r.start;
            last = r;
            accepted = true;
        }
        if (!accepted)
            break;
    }
    const size_t mid = c.runs.size() / 2;
    const Run& m = c.runs[mid];
    c.cx = float(m.start + (m.end - m.start) / 2);
    c.cy = float(c.rows[mid]);
    long long S = 0;
    int minStart = c.runs[0].start, maxEnd = c.runs[0].end;
    for (const Run& r : c.runs) {
        S += r.end - r.start;
        minStart = std::min(minStart, r.start);
        maxEnd = std::max(maxEnd, r.end);
    }
    c.valid = patchShapeValid(S, maxEnd - minStart, c.rows.back() - c.rows.front(), m_shapeTolerance);
    return true;
}

void ChartFinder::consume(const Candidate& c)
{
    for (size_t i = 0; i < c.runs.size(); ++i) {
        for (Run& r : m_rowRuns[size_t(c.rows[i])]) {
            if (r.start == c.runs[i].start) {
                r.rgb[0] = r.rgb[1] = r.rgb[2] = 0;
                rgbToLab(r.rgb, r.lab);
                r.lightness = 0;
                r.saturation = 0;
                break;
            }
        }
    }
}

void ChartFinder::clusterCandidates()
{
    struct Cluster {
        int joins = 0;
        int founderArea = 0;
        int averageArea = 0;
        std::vector<Candidate> members;
    };
    std::vector<Cluster> clusters;
    for (Candidate& c : m_candidates) {
        bool joined = false;
        for (Cluster& cl : clusters) {
            if (areasCluster(cl.founderArea, c.area)) {
                ++cl.joins;
                cl.members.push_back(c);
                joined = true;
                break;
            }
        }
        if (!joined) {
            Cluster cl;
            cl.founderArea = c.area;
            cl.members.push_back(c);
            clusters.push_back(std::move(cl));
        }
    }
    int largestJoins = 0, largestAverage = 0;
    for (Cluster& cl : clusters) {
        long long sum = 0;
        for (const Candidate& c : cl.members)
            sum += c.area;
        cl.averageArea = int(sum / (long long)cl.members.size());
        largestJoins = std::max(largestJoins, cl.joins);
    }
    const int minJoins = std::min(largestJoins, 12);
    for (size_t i = 0; i < clusters.size() && clusters.size() > 1;) {
        if (clusters[i].joins < minJoins)
            clusters.erase(clusters.begin() + long(i));
        else
            ++i;
    }
    for (const Cluster& cl : clusters)
        largestAverage = std::max(largestAverage, cl.averageArea);
    for (size_t i = 0; i < clusters.size() && clusters.size() > 1;) {
        if (clusters[i].averageArea < 0.7 * largestAverage)
            clusters.erase(clusters.begin() + long(i));
        else
            ++i;
    }
    std::vector<Candidate> patches;
    for (Cluster& cl : clusters)
        for (Candidate& c : cl.members)
            patches.push_back(std::move(c));
    m_candidates = std::move(patches);
}

void ChartFinder::computeSteps()
{
    m_horizontal = Step();
    m_vertical = Step();
    double bestH = 0, bestV = 0;
    const size_t n = m_candidates.size();
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = 0; b < n; ++b) {
            const Candidate& A = m_candidates[a];
            const Candidate& B = m_candidates[b];
            const double vx = double(B.cx) - A.cx, vy = double(B.cy) - A.cy;
            // Two equal centres give no direction.
            if (a == b || (vx == 0 && vy == 0))
                continue;
            if ((A.cx > B.cx && vx > vy) || (A.cy > B.cy && vy > vx))
                continue;
            const double len = std::hypot(vx, vy);
            if (std::fabs(vy) > std::fabs(vx)) {
                if (!m_vertical.found || len < bestV) {
                    m_vertical = {true, vx, vy, 0};
                    bestV = len;
                }
            } else if (vx >= 0) {
                if (!m_horizontal.found || len < bestH) {
                    m_horizontal = {true, vx, vy, 0};
                    bestH = len;
                }
            }
        }
    }
    if (m_horizontal.found)
        m_horizontal.angle = direction(m_horizontal.x, m_horizontal.y);
    if (m_vertical.found)
        m_vertical.angle = direction(m_vertical.x, m_vertical.y);
}

// Links patches into a grid, following existing links and choosing the
// nearest right and lower neighbour where a patch has none; each patch is
// visited once per linking, so the walk ends.
void ChartFinder::linkFrom(int start)
{
    computeSteps();
    const int n = int(m_candidates.size());
    std::vector<char> visited(size_t(n), 0);
    int p = start;
    while (p >= 0 && p < n && !visited[size_t(p)]) {
        visited[size_t(p)] = 1;
        Candidate& P = m_candidates[size_t(p)];
        if (P.right >= 0) {
            p = P.right;
            continue;
        }
        if (P.down >= 0) {
            p = P.down;
            continue;
        }
        double bestRight = 0, bestDown = 0;
        for (int q = 0; q < n; ++q) {
            if (q == p)
                continue;
            const Candidate& Q = m_candidates[size_t(q)];
            const double vx = double(Q.cx) - P.cx, vy = double(Q.cy) - P.cy;
            const double dist = std::hypot(vx, vy);
            if (dist == 0)
                continue;
            const double dir = direction(vx, vy);
            if (m_horizontal.found && std::fabs(dir - m_horizontal.angle) < 10.0) {
                if (P.right < 0 || dist < bestRight) {
                    P.right = q;
                    P.rightAngle = float(dir);
                    bestRight = dist;
                }
            } else if (m_vertical.found && std::fabs(dir - m_vertical.angle) < 10.0) {
                if (P.down < 0 || dist < bestDown) {
                    P.down = q;
                    P.downAngle = float(dir);
                    bestDown = dist;
                }
            }
        }
        p = P.right >= 0 ? P.right : P.down;
    }
}

void ChartFinder::linkAll()
{
    const int n = int(m_candidates.size());
    // The start patch has the run start point nearest to the image origin.
    int start = 0;
    double best = -1;
    for (int i = 0; i < n; ++i) {
        const Candidate& c = m_candidates[size_t(i)];
        for (size_t k = 0; k < c.runs.size(); ++k) {
            const double d = double(c.runs[k].start) * c.runs[k].start + double(c.rows[k]) * c.rows[k];
            if (best < 0 || d < best) {
                best = d;
                start = i;
            }
        }
    }
    m_startPatch = start;
    linkFrom(start);
    for (int i = 0; i < n; ++i) {
        const Candidate& c = m_candidates[size_t(i)];
        if (c.right >= 0 || c.down >= 0)
            continue;
        if (i == m_startPatch && i + 1 < n)
            m_startPatch = i + 1;
        linkFrom(i);
    }
}

int ChartFinder::countChain(int from, bool rightward, double s, bool cut, int* last)
{
    const int n = int(m_candidates.size());
    int count = 1, p = from, steps = 0;
    while (steps++ < n) {
        Candidate& P = m_candidates[size_t(p)];
        const int next = rightward ? P.right : P.down;
        if (next < 0)
            break;
        const Candidate& Q = m_candidates[size_t(next)];
        const double d = rightward ? double(Q.cx) - P.cx : double(Q.cy) - P.cy;
        const int add = chainStepCount(d, s);
        if (add == 0) {
            if (cut)
                (rightward ? P.right : P.down) = -1;
            break;
        }
        count += add;
        p = next;
    }
    if (last)
        *last = p;
    return count;
}

// Takes an over-long chain apart along its own direction only: a row that ran
// on into something beside the chart keeps its patches' links to the rows
// below, so the chart's columns still count whole.
void ChartFinder::unlinkChain(int from, bool rightward)
{
    const int n = int(m_candidates.size());
    int p = from, steps = 0;
    while (p >= 0 && steps++ < n) {
        Candidate& P = m_candidates[size_t(p)];
        int& link = rightward ? P.right : P.down;
        const int next = link;
        link = -1;
        p = next;
    }
}

Point ChartFinder::runPoint(const Candidate& c, int corner) const
{
    if (c.runs.empty())
        return {-1, -1};
    const bool left = corner == 0 || corner == 2;
    const bool top = corner == 0 || corner == 1;
    int boxX = left ? c.runs[0].start : c.runs[0].end;
    for (const Run& r : c.runs)
        boxX = left ? std::min(boxX, r.start) : std::max(boxX, r.end);
    const int boxY = top ? c.rows.front() : c.rows.back();
    Point best;
    double bestD = -1;
    for (size_t i = 0; i < c.runs.size(); ++i) {
        const double x = left ? c.runs[i].start : c.runs[i].end;
        const double y = c.rows[i];
        const double d = std::hypot(x - boxX, y - boxY);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = {x, y};
        }
    }
    return best;
}

double ChartFinder::gapBeside(const Candidate& c) const
{
    if (c.runs.empty())
        return 0;
    const size_t mid = c.runs.size() / 2;
    const Run& m = c.runs[mid];
    const int width = m.end - m.start;
    for (const Run& r : m_rowRuns[size_t(c.rows[mid])]) {
        if (r.start <= m.end)
            continue;
        const int w = r.end - r.start;
        const int larger = std::max(w, width), smaller = std::min(w, width);
        if (smaller <= 0 || double(larger) / smaller > double(m_shapeTolerance))
            continue;
        const double t = (r.start - m.end) * 0.5;
        return t < w ? t : 0;
    }
    return 0;
}

bool crossing(Point a, Point b, Point c, Point d, Point& out)
{
    if (a.x == b.x)
        a.x += 0.001;
    if (c.x == d.x)
        d.x += 0.001;
    const double r1x = b.x - a.x, r1y = b.y - a.y, r2x = d.x - c.x, r2y = d.y - c.y;
    const double det = r1x * r2y - r1y * r2x;
    if (det == 0 || !std::isfinite(det))
        return false;
    const double t = ((c.x - a.x) * r2y - (c.y - a.y) * r2x) / det;
    out = {a.x + t * r1x, a.y + t * r1y};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool ChartFinder::chains(int rows, int columns, Point corners[4])
{
    const int n = int(m_candidates.size());
    double sx = kNoSpacing, sy = kNoSpacing;
    for (const Candidate& c : m_candidates) {
        if (c.right >= 0)
            sx = std::min(sx, double(m_candidates[size_t(c.right)].cx) - c.cx);
        if (c.down >= 0)
            sy = std::min(sy, double(m_candidates[size_t(c.down)].cy) - c.cy);
    }
    int bestRow = 0, bestColumn = 0;
    Point A, B, C, D;
    for (int i = 0; i < n; ++i) {
        int last = i;
        const int rowCount = countChain(i, true, sx, true, &last);
        Point a{m_candidates[size_t(i)].cx, m_candidates[size_t(i)].cy};
        Point b{m_candidates[size_t(last)].cx, m_candidates[size_t(last)].cy};
        // An over-long chain has been taken apart and stands for no row.
        if (rowCount > columns) {
            unlinkChain(i, true);
        } else if (rowCount > bestRow) {
            bestRow = rowCount;
            A = a;
            B = b;
        }
        const int colCount = countChain(i, false, sy, true, &last);
        Point c{m_candidates[size_t(i)].cx, m_candidates[size_t(i)].cy};
        Point d{m_candidates[size_t(last)].cx, m_candidates[size_t(last)].cy};
        if (colCount == rows && rowCount == columns) {
            bestRow = rowCount;
            bestColumn = colCount;
            A = a;
            B = b;
            C = c;
            D = d;
            break;
        }
        if (colCount > rows) {
            unlinkChain(i, false);
        } else if (colCount > bestColumn) {
            bestColumn = colCount;
            C = c;
            D = d;
        }
    }
    if (bestRow != columns || bestColumn != rows)
        return false;
    Point P;
    if (!crossing(A, B, C, D, P))
        return false;
    const Point est[4] = {{C.x + A.x - P.x, C.y + A.y - P.y},
                          {C.x + B.x - P.x, C.y + B.y - P.y},
                          {D.x + A.x - P.x, D.y + A.y - P.y},
                          {D.x + B.x - P.x, D.y + B.y - P.y}};
    int patchAt[4] = {-1, -1, -1, -1};
    double N = 0;
    for (int k = 0; k < 4; ++k) {
        const int ix = int(est[k].x), iy = int(est[k].y);
        for (int p = 0; p < n; ++p) {
            const Candidate& c = m_candidates[size_t(p)];
            for (size_t r = 0; r < c.runs.size(); ++r)
                if (c.rows[r] == iy && c.runs[r].start <= ix && ix <= c.runs[r].end) {
                    patchAt[k] = p;
                    break;
                }
        }
        if (patchAt[k] >= 0 && N == 0)
            N = gapBeside(m_candidates[size_t(patchAt[k])]);
    }
    // A corner patch that was found gives its outer run point, moved out by the
    // gap beside it. A missing one (a dark patch) is placed from its row and
    // column neighbours; its outline corner lies half a pitch beyond its centre
    // along both, so it takes no gap.
    for (int k = 0; k < 4; ++k) {
        if (patchAt[k] >= 0) {
            corners[k] = runPoint(m_candidates[size_t(patchAt[k])], k);
            corners[k].x += (k == 0 || k == 2) ? -N : N;
            corners[k].y += (k == 0 || k == 1) ? -N : N;
        } else if (!missingCorner(k, patchAt, corners[k])) {
            const bool left = k == 0 || k == 2, top = k == 0 || k == 1;
            corners[k].x = est[k].x + (left ? -0.5 * sx : 0.5 * sx);
            corners[k].y = est[k].y + (top ? -0.5 * sy : 0.5 * sy);
        }
    }
    return true;
}

// The last two patch centres of a chain walked from `from` along `step`
// (successor links); false when the chain has no link.
bool ChartFinder::chainEnd(int from, const std::vector<int>& step, Point& previous, Point& last) const
{
    const int n = int(m_candidates.size());
    int p = from, before = -1, steps = 0;
    while (step[size_t(p)] >= 0 && steps++ < n) {
        before = p;
        p = step[size_t(p)];
    }
    if (before < 0)
        return false;
    previous = {m_candidates[size_t(before)].cx, m_candidates[size_t(before)].cy};
    last = {m_candidates[size_t(p)].cx, m_candidates[size_t(p)].cy};
    return true;
}

// The outline corner of a corner patch that was not found, extrapolated from
// the directions the chart's edge row and edge column have at their far ends:
// the row is walked from the patch at its other end, the column likewise, and
// the missing centre is where the two extended lines cross (rows and columns
// stay straight under perspective). False when the two edges are not there.
bool ChartFinder::missingCorner(int k, const int patchAt[4], Point& corner) const
{
    const int n = int(m_candidates.size());
    std::vector<int> right(size_t(n), -1), left(size_t(n), -1), down(size_t(n), -1), up(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        const Candidate& c = m_candidates[size_t(i)];
        right[size_t(i)] = c.right;
        down[size_t(i)] = c.down;
        if (c.right >= 0)
            left[size_t(c.right)] = i;
        if (c.down >= 0)
            up[size_t(c.down)] = i;
    }
    const bool leftCorner = k == 0 || k == 2, topCorner = k == 0 || k == 1;
    // The corner at the other end of this corner's row and of its column.
    const int rowOther = patchAt[k ^ 1], columnOther = patchAt[k ^ 2];
    if (rowOther < 0 || columnOther < 0)
        return false;
    Point r0, r1, c0, c1, centre;
    if (!chainEnd(rowOther, leftCorner ? left : right, r0, r1) ||
        !chainEnd(columnOther, topCorner ? up : down, c0, c1) || !crossing(r0, r1, c0, c1, centre))
        return false;
    const Point rowStep{r1.x - r0.x, r1.y - r0.y}, columnStep{c1.x - c0.x, c1.y - c0.y};
    // The chains must end next to the corner, one step short of it.
    const double rowReach = std::hypot(centre.x - r1.x, centre.y - r1.y);
    const double columnReach = std::hypot(centre.x - c1.x, centre.y - c1.y);
    const double rowLength = std::hypot(rowStep.x, rowStep.y), columnLength = std::hypot(columnStep.x, columnStep.y);
    if (!(rowReach < 1.5 * rowLength) || !(columnReach < 1.5 * columnLength))
        return false;
    // The steps point towards the corner; half of each leads to its outline.
    corner = {centre.x + 0.5 * (rowStep.x + columnStep.x), centre.y + 0.5 * (rowStep.y + columnStep.y)};
    return std::isfinite(corner.x) && std::isfinite(corner.y);
}

void ChartFinder::extremes(Point corners[4]) const
{
    // Whether the chart is turned is read from its step directions: the first
    // patch may be a corner patch without a right or lower neighbour.
    const Candidate& first = m_candidates.front();
    const double rightAngle = m_horizontal.found ? m_horizontal.angle : first.rightAngle;
    const double downAngle = m_vertical.found ? std::fabs(m_vertical.angle) : first.downAngle;
    const bool turned = (rightAngle < -5 || rightAngle > 5) && (downAngle < 85 || downAngle > 95);
    if (turned) {
        bool any = false;
        Point top, right, left, bottom;
        double topEnd = 0, bottomStart = 0;
        for (const Candidate& c : m_candidates)
            for (size_t i = 0; i < c.runs.size(); ++i) {
                const Run& r = c.runs[i];
                const int row = c.rows[i];
                if (!any || row < top.y) {
                    top = {double(r.start), double(row)};
                    topEnd = r.end;
                }
                if (!any || r.end > right.x)
                    right = {double(r.end), double(row)};
                if (!any || r.start < left.x)
                    left = {double(r.start), double(row)};
                if (!any || row > bottom.y) {
                    bottom = {double(r.end), double(row)};
                    bottomStart = r.start;
                }
                any = true;
            }
        // Turned clockwise the top row rises to the left: the topmost point is
        // the top-left corner; turned the other way it is the top-right one.
        // The topmost and bottommost runs are short stretches beside a
        // patch's corner: the corner is at the end the patch's steep edge
        // leaves from, their start turned clockwise and their end otherwise.
        const bool clockwise = rightAngle > 0;
        if (!clockwise) {
            top.x = topEnd;
            bottom.x = bottomStart;
        }
        corners[0] = clockwise ? top : left;
        corners[1] = clockwise ? right : top;
        corners[2] = clockwise ? left : bottom;
        corners[3] = clockwise ? bottom : right;
        return;
    }
    const double W = m_width, H = m_height;
    // Each edge point: its metric and the point it stands for.
    struct Best {
        bool any = false;
        double metric = 0;
        Point p;
        void offer(double m, Point q)
        {
            if (!any || m < metric) {
                any = true;
                metric = m;
                p = q;
            }
        }
    };
    Best top0, top1, left0, left1, right0, right1, bottom0, bottom1;
    for (const Candidate& c : m_candidates)
        for (size_t i = 0; i < c.runs.size(); ++i) {
            const double s = c.runs[i].start, e = c.runs[i].end, row = c.rows[i];
            const double h = double(c.rows[i] / 2);
            top0.offer(std::hypot(e, 2 * row), {s, row});
            top1.offer(std::hypot(2 * row, W - e), {e, row});
            left0.offer(std::hypot(s, h), {s, 2 * h});
            left1.offer(std::hypot(2 * s, H - row), {s, row});
            right0.offer(std::hypot(row, 2 * W - e), {e, row});
            right1.offer(std::hypot(2 * W - 2 * e, H - row), {e, row});
            bottom0.offer(std::hypot(s, 2 * H - 2 * row), {s, row});
            bottom1.offer(std::hypot(2 * H - 2 * row, W - e), {e, row});
        }
    auto frac = [&](Point p) { return Point{p.x / W, p.y / H}; };
    auto corner = [&](const Best& a0, const Best& a1, const Best& b0, const Best& b1, Point nearPoint) {
        Point out;
        if (!crossing(frac(a0.p), frac(a1.p), frac(b0.p), frac(b1.p), out))
            return nearPoint;
        return Point{out.x * W, out.y * H};
    };
    corners[0] = corner(top0, top1, left0, left1, top0.p);
    corners[1] = corner(top0, top1, right0, right1, top1.p);
    corners[2] = corner(left0, left1, bottom0, bottom1, bottom0.p);
    corners[3] = corner(right0, right1, bottom0, bottom1, bottom1.p);
}

void ChartFinder::strip(Point corners[4])
{
    const int n = int(m_candidates.size());
    const int start = m_startPatch;
    double s = kNoSpacing;
    for (int p = start, steps = 0; steps < n && m_candidates[size_t(p)].right >= 0; ++steps) {
        const int q = m_candidates[size_t(p)].right;
        s = std::min(s, double(m_candidates[size_t(q)].cx) - m_candidates[size_t(p)].cx);
        p = q;
    }
    corners[0] = runPoint(m_candidates[size_t(start)], 0);
    int last = start;
    const int found = countChain(start, true, s, true, &last);
    corners[1] = runPoint(m_candidates[size_t(last)], 1);
    corners[3] = runPoint(m_candidates[size_t(last)], 3);
    int bottom = start;
    for (int steps = 0; steps < n && m_candidates[size_t(bottom)].down >= 0; ++steps)
        bottom = m_candidates[size_t(bottom)].down;
    corners[2] = runPoint(m_candidates[size_t(bottom)], 2);

    const double N = gapBeside(m_candidates[size_t(start)]);
    if (N > 0) {
        for (int k = 0; k < 4; ++k) {
            const bool left = k == 0 || k == 2, top = k == 0 || k == 1;
            corners[k].x = left ? std::max(0.0, corners[k].x - N) : corners[k].x + N;
            corners[k].y = top ? std::max(0.0, corners[k].y - N) : corners[k].y + N;
        }
    }
    // Only a strip missing patches is extended; a whole one stays in place.
    if (found >= 21)
        return;
    Point ext[4] = {corners[0], corners[1], corners[2], corners[3]};
    for (int l : {0, 2}) {
        const double spanX = corners[l + 1].x - corners[l].x, spanY = corners[l + 1].y - corners[l].y;
        ext[l + 1].x += spanX / found;
        ext[l + 1].y += spanY / found;
        ext[l].x -= spanX * (20 - found) / found;
        ext[l].y -= spanY * (20 - found) / found;
    }
    for (const Point& p : ext)
        if (p.x < 0 || p.x > m_width || p.y < 0 || p.y > m_height)
            return;
    for (int k = 0; k < 4; ++k)
        corners[k] = ext[k];
}

bool ChartFinder::referencePatches(int columns, Point corners[4]) const
{
    const Candidate* c1 = nullptr;
    const Candidate* c2 = nullptr;
    float s1 = -1, s2 = -1;
    for (const Candidate& c : m_candidates)
        for (const Run& r : c.runs) {
            if (std::fabs(r.hue - 210.0f) < 20.0f && r.saturation > s1) {
                s1 = r.saturation;
                c1 = &c;
            }
            if (std::fabs(r.hue - 240.0f) < 20.0f && r.saturation > s2) {
                s2 = r.saturation;
                c2 = &c;
            }
        }
    if (!c1 || !c2)
        return false;
    const Point P1 = runPoint(*c1, 2), P2 = runPoint(*c2, 3);
    if (P1.x < 0 || P2.x < 0 || P1.x >= P2.x)
        return false;
    const Point g{(P2.x - P1.x) / 7.0, (P2.y - P1.y) / 7.0};
    const Point up{g.y, -g.x};
    const double d = columns == 24 ? 13 : 25;
    const double e = columns == 24 ? 4 : 6;
    corners[0] = {P1.x - d * g.x + d * up.x, P1.y - d * g.y + d * up.y};
    corners[1] = {P2.x + e * g.x + d * up.x, P2.y + e * g.y + d * up.y};
    corners[2] = {P1.x - d * g.x - 3 * up.x, P1.y - d * g.y - 3 * up.y};
    corners[3] = {P2.x + e * g.x - 3 * up.x, P2.y + e * g.y - 3 * up.y};
    return true;
}

// Whether four corners can stand for a chart: finite, near the image, a
// convex quadrilateral (top-left, top-right, bottom-right, bottom-left turning
// one way) whose sides are each at least half a patch long. Anything else is a
// failure of the search, however it came about.
bool ChartFinder::plausibleOutline(const Point corners[4]) const
{
    for (int k = 0; k < 4; ++k) {
        const Point& p = corners[k];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < -0.5 * m_width || p.x > 1.5 * m_width ||
            p.y < -0.5 * m_height || p.y > 1.5 * m_height)
            return false;
    }
    double patch = 0;
    for (const Candidate& c : m_candidates) {
        int lo = c.runs.front().start, hi = c.runs.front().end;
        for (const Run& r : c.runs) {
            lo = std::min(lo, r.start);
            hi = std::max(hi, r.end);
        }
        patch += hi - lo;
    }
    patch /= double(m_candidates.size());
    const Point ring[4] = {corners[0], corners[1], corners[3], corners[2]};
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % 4];
        const Point& c = ring[(i + 2) % 4];
        if (std::hypot(b.x - a.x, b.y - a.y) < 0.5 * patch)
            return false;
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign))
            return false;
        sign = s;
    }
    return true;
}

uint16_t ChartFinder::find(double xs[4], double ys[4], int rows, int columns)
{
    if (columns == 28 && rows == 40)
        rows = 20;
    if (columns == 21 && rows == 1)
        m_shapeTolerance = 2.5f;
    splitRows();
    const float threshold = ((columns == 15 && rows == 15) || (columns == 20 && rows == 12)) ? 1.0f : 20.0f;
    for (int y = 0; y < m_height; ++y) {
        for (size_t i = 0; i < m_rowRuns[size_t(y)].size(); ++i) {
            Candidate c;
            if (grow(y, int(i), threshold, c) && c.valid) {
                consume(c);
                m_candidates.push_back(std::move(c));
            }
        }
    }
    if (m_candidates.size() < 2)
        return kChartNotFound;
    clusterCandidates();
    if (m_candidates.empty())
        return kChartNotFound;

    Point corners[4];
    if ((columns == 24 && rows == 16) || (columns == 38 && rows == 26)) {
        // Without its two reference patches such a chart is not found.
        if (!referencePatches(columns, corners))
            return kChartNotFound;
    } else {
        linkAll();
        if (columns == 21 && rows == 1)
            strip(corners);
        else if (!chains(rows, columns, corners))
            extremes(corners);
    }
    if (!plausibleOutline(corners))
        return kChartNotFound;
    for (int k = 0; k < 4; ++k) {
        xs[k] = corners[k].x / m_width;
        ys[k] = corners[k].y / m_height;
    }
    return 0;
}

} // namespace

uint16_t findChartCorners(uint32_t* pixels, int width, int height, double xs[4], double ys[4], int cornerCount,
                          int rows, int columns)
{
    (void)cornerCount;
    if (!pixels || width <= 0 || height <= 0 || !xs || !ys)
        return kChartNotFound;
    ChartFinder finder(pixels, width, height);
    return finder.find(xs, ys, rows, columns);
}

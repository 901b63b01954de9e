// Powell's direction-set minimisation with golden-ratio bracketing and Brent's
// line minimisation, over the optimiser's objective.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/CameraOptimizer.h"

namespace {

constexpr int kPowellMaxIterations = 200;
constexpr double kPowellTiny = 1e-25;
constexpr double kLineTolerance = 2e-4;
constexpr double kGoldenRatio = 1.618034;
constexpr double kParabolicLimit = 100.0;
constexpr double kBracketTiny = 1e-20;
// Expansions of a bracket before it gives up on a function that keeps
// falling (or is flat): the cost is bounded, so this is never reached in a fit.
constexpr int kBracketMaxSteps = 1000;
constexpr double kGoldenSection = 0.381966;
constexpr double kBrentEpsilon = 2.220446049250313e-19;
constexpr int kBrentMaxIterations = 100;

double withSign(double a, double b)
{
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

double objective(CameraOptimizer* o, const double* p)
{
    return o->objective ? o->objective(o, p) : OptimizerCost(o, p);
}

void reportProgress(CameraOptimizer* o, int iteration)
{
    const ProgressCallbacks* cb = o->callbacks;
    if (!cb || !cb->progress)
        return;
    const double share = std::trunc(100.0 * std::pow(double(iteration) / kPowellMaxIterations, 0.3));
    const double done = double(o->stageEnd - o->stageStart) * share / 100.0 + o->stageStart;
    cb->progress(int32_t(done), 100);
}

} // namespace

double** NewParamMatrix(int rows, int cols)
{
    if (rows < 1 || cols < 1)
        return nullptr;
    auto** m = static_cast<double**>(std::malloc(sizeof(double*) * size_t(rows)));
    auto* block = static_cast<double*>(std::calloc(size_t(rows) * size_t(cols), sizeof(double)));
    if (!m || !block) {
        std::free(m);
        std::free(block);
        return nullptr;
    }
    for (int i = 0; i < rows; ++i)
        m[i] = block + size_t(i) * size_t(cols);
    return m;
}

void FreeParamMatrix(double** matrix)
{
    if (!matrix)
        return;
    std::free(matrix[0]);
    std::free(matrix);
}

double* NewParamVector(const double* values, int count)
{
    if (count < 1)
        return nullptr;
    auto* v = static_cast<double*>(std::calloc(size_t(count), sizeof(double)));
    if (v && values)
        std::memcpy(v, values, sizeof(double) * size_t(count));
    return v;
}

void FreeParamVector(double* vector)
{
    std::free(vector);
}

double CostAlongLine(CameraOptimizer* o, double t)
{
    double* x = o->lineWork;
    for (int j = 0; j < o->lineCount; ++j)
        x[j] = o->linePoint[j] + t * o->lineDirection[j];
    return objective(o, x);
}

void BracketMinimum(CameraOptimizer* o, double* a, double* b, double* c, double* fa, double* fb, double* fc)
{
    *fa = CostAlongLine(o, *a);
    *fb = CostAlongLine(o, *b);
    if (*fb > *fa) {
        std::swap(*a, *b);
        std::swap(*fa, *fb);
    }
    *c = *b + kGoldenRatio * (*b - *a);
    *fc = CostAlongLine(o, *c);
    for (int step = 0; *fb > *fc && step < kBracketMaxSteps; ++step) {
        const double r = (*b - *a) * (*fb - *fc);
        const double q = (*b - *c) * (*fb - *fa);
        double u = *b - ((*b - *c) * q - (*b - *a) * r) / (2.0 * withSign(std::max(std::fabs(q - r), kBracketTiny), q - r));
        const double ulim = *b + kParabolicLimit * (*c - *b);
        double fu;
        if ((*b - u) * (u - *c) > 0.0) {
            fu = CostAlongLine(o, u);
            if (fu < *fc) {
                *a = *b;
                *b = u;
                *fa = *fb;
                *fb = fu;
                return;
            }
            if (fu > *fb) {
                *c = u;
                *fc = fu;
                return;
            }
            u = *c + kGoldenRatio * (*c - *b);
            fu = CostAlongLine(o, u);
        } else if ((*c - u) * (u - ulim) > 0.0) {
            fu = CostAlongLine(o, u);
            if (fu < *fc) {
                *b = *c;
                *c = u;
                u = *c + kGoldenRatio * (*c - *b);
                *fb = *fc;
                *fc = fu;
                fu = CostAlongLine(o, u);
            }
        } else if ((u - ulim) * (ulim - *c) >= 0.0) {
            u = ulim;
            fu = CostAlongLine(o, u);
        } else {
            u = *c + kGoldenRatio * (*c - *b);
            fu = CostAlongLine(o, u);
        }
        *a = *b;
        *b = *c;
        *c = u;
        *fa = *fb;
        *fb = *fc;
        *fc = fu;
    }
}

double Brent(CameraOptimizer* o, double ax, double bx, double cx, double tol, double* outMin)
{
    double a = std::min(ax, cx), b = std::max(ax, cx);
    double x = bx, w = bx, v = bx;
    double fx = CostAlongLine(o, x), fw = fx, fv = fx;
    double d = 0.0, e = 0.0;
    for (int iteration = 0; iteration < kBrentMaxIterations; ++iteration) {
        const double xm = 0.5 * (a + b);
        const double tol1 = tol * std::fabs(x) + kBrentEpsilon;
        const double tol2 = 2.0 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
            *outMin = x;
            return fx;
        }
        if (std::fabs(e) > tol1) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0)
                p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            if (std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x)) {
                e = x >= xm ? a - x : b - x;
                d = kGoldenSection * e;
            } else {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2)
                    d = withSign(tol1, xm - x);
            }
        } else {
            e = x >= xm ? a - x : b - x;
            d = kGoldenSection * e;
        }
        const double u = std::fabs(d) >= tol1 ? x + d : x + withSign(tol1, d);
        const double fu = CostAlongLine(o, u);
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w; w = x; x = u;
            fv = fw; fw = fx; fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w; w = u;
                fv = fw; fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    std::fprintf(stderr, "Too many iterations in brent\n");
    *outMin = x;
    return fx;
}

void LineMinimise(CameraOptimizer* o, double* p, double* xi, int n, double* outValue)
{
    o->lineCount = std::min(n, kOptimizerParameterCapacity);
    o->linePoint = p;
    o->lineDirection = xi;
    double ax = 0.0, xx = 1.0, bx = 0.0, fa, fx, fb, tmin = 0.0;
    BracketMinimum(o, &ax, &xx, &bx, &fa, &fx, &fb);
    *outValue = Brent(o, ax, xx, bx, kLineTolerance, &tmin);
    for (int j = 0; j < o->lineCount; ++j) {
        xi[j] *= tmin;
        p[j] += xi[j];
    }
}

EngineCode Powell(CameraOptimizer* o, double* p, double** xi, int n, double ftol, int* outIterations,
                  double* outValue)
{
    if (n < 1 || n > kOptimizerParameterCapacity)
        return kEngineFailed;
    double* pt = NewParamVector(p, n);
    double* ptt = NewParamVector(nullptr, n);
    double* xit = NewParamVector(nullptr, n);
    if (!pt || !ptt || !xit) {
        FreeParamVector(pt);
        FreeParamVector(ptt);
        FreeParamVector(xit);
        return kEngineOutOfMemory;
    }
    const ProgressCallbacks* cb = o->callbacks;
    double fret = objective(o, p);
    EngineCode code = kEngineOk;
    for (int iteration = 0;; ++iteration) {
        *outIterations = iteration;
        if (cb) {
            reportProgress(o, iteration);
            if (cb->abort && cb->abort() != 0) {
                code = kEngineFailed;
                break;
            }
        }
        const double fp = fret;
        int ibig = 0;
        double del = 0.0;
        for (int i = 0; i < n; ++i) {
            std::copy(xi[i], xi[i] + n, xit);
            const double fptt = fret;
            LineMinimise(o, p, xit, n, &fret);
            if (fptt - fret > del) {
                del = fptt - fret;
                ibig = i;
            }
        }
        if (2.0 * (fp - fret) <= ftol * (std::fabs(fp) + std::fabs(fret)) + kPowellTiny) {
            if (cb && cb->progress && o->stageEnd == 100)
                cb->progress(100, 100);
            break;
        }
        if (iteration == kPowellMaxIterations) {
            std::fprintf(stderr, "powell exceeding maximum iterations.\n");
            break;
        }
        for (int j = 0; j < n; ++j) {
            ptt[j] = 2.0 * p[j] - pt[j];
            xit[j] = p[j] - pt[j];
            pt[j] = p[j];
        }
        const double fptt = objective(o, ptt);
        if (fptt < fp) {
            const double t = 2.0 * (fp - 2.0 * fret + fptt) * (fp - fret - del) * (fp - fret - del) -
                             del * (fp - fptt) * (fp - fptt);
            if (t < 0.0) {
                LineMinimise(o, p, xit, n, &fret);
                std::copy(xi[n - 1], xi[n - 1] + n, xi[ibig]);
                std::copy(xit, xit + n, xi[n - 1]);
            }
        }
    }
    *outValue = fret;
    FreeParamVector(pt);
    FreeParamVector(ptt);
    FreeParamVector(xit);
    return code;
}

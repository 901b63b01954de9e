#include "engine/SvdDecompose.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

double withSignOf(double magnitude, double sign)
{
    return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// The routine is written with indexes from 1 (row and column 0 unused), the
// form in which the method is usually stated; these views map it onto the
// blocks' storage from 0.
struct OneBased {
    double** rows;
    double& operator()(int i, int j) const { return rows[i - 1][j - 1]; }
};

struct OneBasedVector {
    double* values;
    double& operator[](int i) const { return values[i - 1]; }
};

// dots[j] = the sum over rows k = first..last of a(k, i) x a(k, j) for the
// W columns j = from .. from + W - 1, summed side by side in registers.
template <int W>
void columnDotBlock(const OneBased& a, int i, int first, int last, int from, const OneBasedVector& dots)
{
    double sums[W] = {};
    for (int k = first; k <= last; ++k) {
        const double* row = a.rows[k - 1];
        const double aki = row[i - 1];
        for (int b = 0; b < W; ++b)
            sums[b] += aki * row[from - 1 + b];
    }
    for (int b = 0; b < W; ++b)
        dots[from + b] = sums[b];
}

// dots[j] = the sum over rows k = first..last of a(k, i) x a(k, j), for the
// columns j = from..to (all other than i), each summed in the order of k as
// one sum at a time would be, so the values are the same to the bit. Summing
// several columns side by side lets the processor overlap the sums instead
// of waiting for each addition (the sums of a tall matrix are long); the
// columns do not change meanwhile, as the updates that use the sums follow.
void columnDots(const OneBased& a, int i, int first, int last, int from, int to, const OneBasedVector& dots)
{
    int j = from;
    for (; j + 3 <= to; j += 4)
        columnDotBlock<4>(a, i, first, last, j, dots);
    switch (to - j + 1) {
    case 3: columnDotBlock<3>(a, i, first, last, j, dots); break;
    case 2: columnDotBlock<2>(a, i, first, last, j, dots); break;
    case 1: columnDotBlock<1>(a, i, first, last, j, dots); break;
    default: break;
    }
}

} // namespace

double pythag(double a, double b)
{
    const double absa = std::fabs(a);
    const double absb = std::fabs(b);
    if (absa > absb)
        return absa * std::sqrt(1.0 + (absb / absa) * (absb / absa));
    return absb == 0.0 ? 0.0 : absb * std::sqrt(1.0 + (absa / absb) * (absa / absb));
}

int SvdDecompose(MatrixBlock* aBlock, int m, int n, VectorBlock* wBlock, MatrixBlock* vBlock,
                 VectorBlock* rv1Block, int maxIterations)
{
    const OneBased a{aBlock->data};
    const OneBased v{vBlock->data};
    const OneBasedVector w{wBlock->data};
    const OneBasedVector rv1{rv1Block->data};
    std::vector<double> dotValues(static_cast<size_t>(n > 0 ? n : 0));
    const OneBasedVector dots{dotValues.data()};

    int l = 1;
    double g = 0.0, scale = 0.0, anorm = 0.0, s = 0.0, f = 0.0, h = 0.0;

    // What is left of a column or row below the rounding of the whole matrix
    // is taken as zero, as an exact zero is: a rank-deficient matrix (a fit's
    // terms when every device value is gray) otherwise goes on reflecting its
    // rounding noise, down to scales where the reflections underflow and the
    // right-hand accumulation divides by them into infinities and NaN.
    double norm = 0.0;
    for (int j = 1; j <= n; ++j) {
        double column = 0.0;
        for (int k = 1; k <= m; ++k)
            column += std::fabs(a(k, j));
        norm = std::max(norm, column);
    }
    const double negligible = norm * std::numeric_limits<double>::epsilon();

    // Householder reduction to bidiagonal form.
    for (int i = 1; i <= n; ++i) {
        l = i + 1;
        rv1[i] = scale * g;
        g = s = scale = 0.0;
        if (i <= m) {
            for (int k = i; k <= m; ++k)
                scale += std::fabs(a(k, i));
            if (scale > negligible) {
                for (int k = i; k <= m; ++k) {
                    a(k, i) /= scale;
                    s += a(k, i) * a(k, i);
                }
                f = a(i, i);
                g = -withSignOf(std::sqrt(s), f);
                h = f * g - s;
                a(i, i) = f - g;
                columnDots(a, i, i, m, l, n, dots);
                for (int j = l; j <= n; ++j) {
                    f = dots[j] / h;
                    for (int k = i; k <= m; ++k)
                        a(k, j) += f * a(k, i);
                }
                for (int k = i; k <= m; ++k)
                    a(k, i) *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        if (i <= m && i != n) {
            for (int k = l; k <= n; ++k)
                scale += std::fabs(a(i, k));
            if (scale > negligible) {
                for (int k = l; k <= n; ++k) {
                    a(i, k) /= scale;
                    s += a(i, k) * a(i, k);
                }
                f = a(i, l);
                g = -withSignOf(std::sqrt(s), f);
                h = f * g - s;
                a(i, l) = f - g;
                for (int k = l; k <= n; ++k)
                    rv1[k] = a(i, k) / h;
                for (int j = l; j <= m; ++j) {
                    s = 0.0;
                    for (int k = l; k <= n; ++k)
                        s += a(j, k) * a(i, k);
                    for (int k = l; k <= n; ++k)
                        a(j, k) += s * rv1[k];
                }
                for (int k = l; k <= n; ++k)
                    a(i, k) *= scale;
            }
        }
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }

    // Accumulation of the right-hand transformations.
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            if (g != 0.0) {
                // Double division avoids a possible underflow.
                for (int j = l; j <= n; ++j)
                    v(j, i) = (a(i, j) / a(i, l)) / g;
                for (int j = l; j <= n; ++j) {
                    s = 0.0;
                    for (int k = l; k <= n; ++k)
                        s += a(i, k) * v(k, j);
                    for (int k = l; k <= n; ++k)
                        v(k, j) += s * v(k, i);
                }
            }
            for (int j = l; j <= n; ++j)
                v(i, j) = v(j, i) = 0.0;
        }
        v(i, i) = 1.0;
        g = rv1[i];
        l = i;
    }

    // Accumulation of the left-hand transformations.
    for (int i = std::min(m, n); i >= 1; --i) {
        l = i + 1;
        g = w[i];
        for (int j = l; j <= n; ++j)
            a(i, j) = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            columnDots(a, i, l, m, l, n, dots);
            for (int j = l; j <= n; ++j) {
                f = (dots[j] / a(i, i)) * g;
                for (int k = i; k <= m; ++k)
                    a(k, j) += f * a(k, i);
            }
            for (int j = i; j <= m; ++j)
                a(j, i) *= g;
        } else {
            for (int j = i; j <= m; ++j)
                a(j, i) = 0.0;
        }
        a(i, i) += 1.0;
    }

    // Diagonalisation of the bidiagonal form: each singular value in turn.
    for (int k = n; k >= 1; --k) {
        for (int its = 1; its <= maxIterations; ++its) {
            bool split = true;
            int nm = 0;
            for (l = k; l >= 1; --l) { // test for splitting
                nm = l - 1;
                // rv1[1] is always zero, so the loop ends here before nm reaches 0.
                if (std::fabs(rv1[l]) + anorm == anorm) {
                    split = false;
                    break;
                }
                if (nm >= 1 && std::fabs(w[nm]) + anorm == anorm)
                    break;
            }
            if (l < 1) { // only on input that is not finite
                l = 1;
                split = false;
            }
            if (split) { // cancellation of rv1[l] when l > 1
                double c = 0.0;
                s = 1.0;
                for (int i = l; i <= k; ++i) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm)
                        break;
                    g = w[i];
                    h = pythag(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 1; j <= m; ++j) {
                        const double y = a(j, nm);
                        const double z = a(j, i);
                        a(j, nm) = y * c + z * s;
                        a(j, i) = z * c - y * s;
                    }
                }
            }
            double z = w[k];
            if (l == k) { // converged: make the singular value non-negative
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 1; j <= n; ++j)
                        v(j, k) = -v(j, k);
                }
                break;
            }
            if (its == maxIterations)
                return 1;
            // Shift from the bottom 2 x 2 minor.
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = pythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(g, f))) - h)) / x;
            // Next QR transformation.
            double c = 1.0;
            s = 1.0;
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = pythag(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 1; jj <= n; ++jj) {
                    x = v(jj, j);
                    z = v(jj, i);
                    v(jj, j) = x * c + z * s;
                    v(jj, i) = z * c - x * s;
                }
                z = pythag(f, h);
                w[j] = z; // rotation may be arbitrary when z is 0
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 1; jj <= m; ++jj) {
                    y = a(jj, j);
                    z = a(jj, i);
                    a(jj, j) = y * c + z * s;
                    a(jj, i) = z * c - y * s;
                }
            }
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
    return 0;
}

#include "engine/PolyModel.h"
#include "engine/SvdDecompose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Rows = std::vector<std::vector<double>>;

struct BlockDeleter {
    void operator()(MatrixBlock* b) const { FreeMatrixBlock(b); }
    void operator()(VectorBlock* b) const { FreeVectorBlock(b); }
};
using Matrix = std::unique_ptr<MatrixBlock, BlockDeleter>;
using Vector = std::unique_ptr<VectorBlock, BlockDeleter>;

Matrix makeMatrix(const Rows& rows)
{
    EngineCode code = kEngineOk;
    Matrix m(NewMatrixBlock(uint16_t(rows.size()), uint16_t(rows[0].size()), &code));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            m->data[i][j] = rows[i][j];
    return m;
}

// Relative to the expected value where that exceeds 1.
testing::AssertionResult matrixNear(const MatrixBlock* m, const Rows& expected, double tolerance)
{
    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t j = 0; j < expected[i].size(); ++j)
            if (!(std::fabs(m->data[i][j] - expected[i][j]) <= tolerance * std::max(1.0, std::fabs(expected[i][j]))))
                return testing::AssertionFailure() << "element [" << i << "][" << j << "] is "
                                                   << m->data[i][j] << ", expected " << expected[i][j];
    return testing::AssertionSuccess();
}

struct PolyModelOwner {
    PolyModel model{};
    ~PolyModelOwner() { DestroyPolyModel(&model); }
};

} // namespace

TEST(SvdDecompose, SingularValuesOfFixedMatricesAndRebuild)
{
    struct Case {
        const char* name;
        Rows a;
        std::vector<double> singular; // descending
    };
    const Case cases[] = {
        {"3 x 2", {{3, 2}, {2, 3}, {2, -2}}, {5, 3}},
        {"2 x 2 with a negative entry", {{4, 0}, {3, -5}}, {std::sqrt(40.0), std::sqrt(10.0)}},
        {"permutation of a diagonal", {{0, 0, 2}, {0, 3, 0}, {1, 0, 0}}, {3, 2, 1}},
        {"rank one: (1,2,2) x (2,1,2)", {{2, 1, 2}, {4, 2, 4}, {4, 2, 4}}, {9, 0, 0}},
        {"zero matrix", {{0, 0}, {0, 0}}, {0, 0}},
        {"4 x 4 Hilbert-like, well separated", {{4, 1, 0, 0}, {1, 4, 1, 0}, {0, 1, 4, 1}, {0, 0, 1, 4}},
         // eigenvalues of this symmetric tridiagonal matrix: 4 + 2 cos(k pi / 5)
         {4 + 2 * std::cos(M_PI / 5), 4 + 2 * std::cos(2 * M_PI / 5), 4 + 2 * std::cos(3 * M_PI / 5),
          4 + 2 * std::cos(4 * M_PI / 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int m = int(c.a.size());
        const int n = int(c.a[0].size());
        EngineCode code = kEngineOk;
        Matrix u = makeMatrix(c.a);
        Matrix v(NewMatrixBlock(uint16_t(n), uint16_t(n), &code));
        Vector w(NewVectorBlock(int16_t(n), &code));
        Vector rv1(NewVectorBlock(int16_t(n), &code));
        ASSERT_EQ(SvdDecompose(u.get(), m, n, w.get(), v.get(), rv1.get()), 0);

        std::vector<double> got(w->data, w->data + n);
        for (double s : got)
            EXPECT_GE(s, 0.0);
        std::sort(got.rbegin(), got.rend());
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(got[k], c.singular[k], 1e-10) << "singular value " << k;

        // U x W x V^T gives A back.
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j) {
                double sum = 0.0;
                for (int k = 0; k < n; ++k)
                    sum += u->data[i][k] * w->data[k] * v->data[j][k];
                EXPECT_NEAR(sum, c.a[i][j], 1e-10) << "A[" << i << "][" << j << "]";
            }
        // V is orthogonal.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double dot = 0.0;
                for (int k = 0; k < n; ++k)
                    dot += v->data[k][i] * v->data[k][j];
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-10) << "V^T V [" << i << "][" << j << "]";
            }
    }
}

TEST(SvdDecompose, RankDeficientTermsOfGrayValuesStayFinite)
{
    // A fit's terms when every patch is gray: each monomial of degree k in
    // three equal channels is the same column g^k, scaled to unit length as
    // the fit does. 34 columns of rank 4: the reduction's rounding noise once
    // ran into underflowing reflections and NaN in U and V.
    const int m = 150, n = 34;
    std::vector<int> powers;
    for (int degree = 1; degree <= 4; ++degree)
        for (int k = 0; k < (degree + 1) * (degree + 2) / 2; ++k)
            powers.push_back(degree);
    ASSERT_EQ(int(powers.size()), n);
    Rows rows(m, std::vector<double>(n));
    for (int j = 0; j < n; ++j) {
        double norm = 0.0;
        for (int i = 0; i < m; ++i) {
            const double gray = (25.5 + std::fmod(i * 80.2, 230.0)) / 255.0;
            rows[size_t(i)][size_t(j)] = std::pow(gray, powers[size_t(j)]);
            norm += rows[size_t(i)][size_t(j)] * rows[size_t(i)][size_t(j)];
        }
        for (int i = 0; i < m; ++i)
            rows[size_t(i)][size_t(j)] /= std::sqrt(norm);
    }
    EngineCode code = kEngineOk;
    Matrix u = makeMatrix(rows);
    Matrix v(NewMatrixBlock(uint16_t(n), uint16_t(n), &code));
    Vector w(NewVectorBlock(int16_t(n), &code));
    Vector rv1(NewVectorBlock(int16_t(n), &code));
    ASSERT_EQ(SvdDecompose(u.get(), m, n, w.get(), v.get(), rv1.get(), 75), 0);

    double largest = 0.0;
    for (int k = 0; k < n; ++k)
        largest = std::max(largest, w->data[k]);
    int above = 0;
    for (int k = 0; k < n; ++k) {
        ASSERT_TRUE(std::isfinite(w->data[k]));
        above += w->data[k] > largest * m * std::numeric_limits<double>::epsilon();
        for (int j = 0; j < n; ++j)
            ASSERT_TRUE(std::isfinite(v->data[j][k])) << "V[" << j << "][" << k << "]";
        for (int i = 0; i < m; ++i)
            ASSERT_TRUE(std::isfinite(u->data[i][k])) << "U[" << i << "][" << k << "]";
    }
    EXPECT_EQ(above, 4);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += u->data[i][k] * w->data[k] * v->data[j][k];
            ASSERT_NEAR(sum, rows[size_t(i)][size_t(j)], 1e-12) << "A[" << i << "][" << j << "]";
        }
}

TEST(PseudoInverse, KnownInversesAndPenroseIdentity)
{
    struct Case {
        const char* name;
        Rows a;
        Rows inverse; // empty: only A A+ A = A is checked
    };
    const Case cases[] = {
        {"regular", {{2, 0, 0}, {0, 4, 0}, {1, 0, 1}}, {{0.5, 0, 0}, {0, 0.25, 0}, {-0.5, 0, 1}}},
        // A zero row and column: the exactly-zero singular value contributes nothing.
        {"zero row and column", {{1, 2, 0}, {3, 4, 0}, {0, 0, 0}}, {{-2, 1, 0}, {1.5, -0.5, 0}, {0, 0, 0}}},
        {"rank one", {{2, 1, 2}, {4, 2, 4}, {4, 2, 4}}, {}},
        // No relative threshold: a merely small singular value is inverted like any other.
        {"small singular value", {{1, 0, 0}, {0, 1e-12, 0}, {0, 0, 0}}, {{1, 0, 0}, {0, 1e12, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolyModelOwner owner;
        EngineCode code = kEngineOk;
        NewRgbPolyModel(&owner.model, 1, &code);
        ASSERT_EQ(code, kEngineOk);
        Matrix pinv = makeMatrix(c.a);
        ASSERT_EQ(PseudoInverse(&owner.model, pinv.get()), kEngineOk);
        if (!c.inverse.empty()) {
            EXPECT_TRUE(matrixNear(pinv.get(), c.inverse, 1e-12));
        }

        Matrix a = makeMatrix(c.a);
        Matrix aPinv = makeMatrix(c.a);
        Matrix back = makeMatrix(c.a);
        MultiplyMatrices(a.get(), 3, pinv.get(), 3, aPinv.get(), 3);
        MultiplyMatrices(aPinv.get(), 3, a.get(), 3, back.get(), 3);
        EXPECT_TRUE(matrixNear(back.get(), c.a, 1e-9)) << "A A+ A differs from A";
    }
}

TEST(PseudoInverse, MatrixThatIsNotFiniteReportsNoConvergence)
{
    PolyModelOwner owner;
    EngineCode code = kEngineOk;
    NewRgbPolyModel(&owner.model, 1, &code);
    Matrix a = makeMatrix({{1, NAN, 0}, {0, 1, 0}, {2, 0, 1}});
    EXPECT_EQ(PseudoInverse(&owner.model, a.get()), kEngineNoConvergence);
}

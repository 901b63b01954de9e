#include "engine/PolyModel.h"

#include "colour/MeasurementSet.h"
#include "colour/ResultCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct PolyModelOwner {
    PolyModel model{};
    ~PolyModelOwner() { DestroyPolyModel(&model); }
};

struct MatrixOwner {
    MatrixBlock* block;
    MatrixOwner(int rows, int cols)
    {
        EngineCode code = kEngineOk;
        block = NewMatrixBlock(uint16_t(rows), uint16_t(cols), &code);
    }
    ~MatrixOwner() { FreeMatrixBlock(block); }
};

// Every term of degree 1..d as its channel letters, independently of the
// engine: the non-decreasing channel sequences of each length, in
// lexicographic order.
std::vector<std::string> expectedTermNames(int d)
{
    std::vector<std::string> names;
    const char letters[] = "rgb";
    for (int k = 1; k <= d; ++k) {
        std::vector<int> seq(size_t(k), 0);
        while (true) {
            std::string name;
            for (int c : seq)
                name += letters[c];
            names.push_back(name);
            int pos = k - 1;
            while (pos >= 0 && seq[size_t(pos)] == 2)
                --pos;
            if (pos < 0)
                break;
            const int next = seq[size_t(pos)] + 1;
            for (int q = pos; q < k; ++q)
                seq[size_t(q)] = next;
        }
    }
    return names;
}

// A term's channel letters from its value when r = 2, g = 3, b = 5.
std::string termName(double value)
{
    std::string name;
    auto v = long(std::lround(value));
    for (auto [prime, letter] : {std::pair{2L, 'r'}, {3L, 'g'}, {5L, 'b'}})
        while (v % prime == 0) {
            name += letter;
            v /= prime;
        }
    return v == 1 ? name : "?";
}

} // namespace

TEST(PolyModel, TermCountsAndMultisetCounts)
{
    EXPECT_EQ(MultisetCount(3, 2), 6.0);
    EXPECT_EQ(MultisetCount(3, 5), 21.0);
    EXPECT_EQ(MultisetCount(4, 3), 20.0);
    const int expected[] = {3, 9, 19, 34, 55};
    for (int degree = 1; degree <= 5; ++degree) {
        SCOPED_TRACE(degree);
        PolyModelOwner owner;
        EngineCode code = kEngineOk;
        NewRgbPolyModel(&owner.model, degree, &code);
        ASSERT_EQ(code, kEngineOk);
        EXPECT_EQ(owner.model.termCount, expected[degree - 1]);
        EXPECT_EQ(owner.model.coefficients->cols, expected[degree - 1]);
        EXPECT_GE(owner.model.coefficients->rows, 3);
        EXPECT_EQ(owner.model.blendCoefficients->rows, 0);
        EXPECT_EQ(owner.model.gammas[7], 1.0f);
    }
}

TEST(PolyModel, RefusesShapesOutOfRange)
{
    struct Case {
        int degree, channels;
    };
    for (const Case c : {Case{0, 3}, Case{3, 0}, Case{40, 3}, Case{2, 17}}) {
        SCOPED_TRACE(std::to_string(c.degree) + " / " + std::to_string(c.channels));
        PolyModelOwner owner;
        EngineCode code = kEngineOk;
        NewPolyModel(&owner.model, c.degree, c.channels, &code);
        EXPECT_EQ(code, engineCodeFromColour(errUnsupported));
        EXPECT_EQ(owner.model.coefficients, nullptr);
    }
}

// Two and a half patches for every term: the SG's 140 hold degree 5 (55
// terms), 300 patches degree 7 (119); a degree below 3 is never lowered, nor
// one beyond the largest model.
TEST(PolyModel, DegreesThePatchesSupport)
{
    struct Case {
        int degree, patches, supported;
    };
    for (const Case c : {Case{5, 140, 5}, Case{6, 140, 5}, Case{9, 140, 5}, Case{5, 137, 4}, Case{8, 300, 7},
                         Case{7, 300, 7}, Case{4, 10, 2}, Case{2, 3, 2}, Case{1, 140, 1}, Case{40, 140, 5}}) {
        SCOPED_TRACE(std::to_string(c.degree) + " on " + std::to_string(c.patches));
        EXPECT_EQ(SupportedPolyDegree(c.degree, 3, c.patches), c.supported);
    }
}

TEST(PolyModel, TermOrderForDegreesOneToFive)
{
    const std::vector<std::string> degree3 = {"r", "g", "b", "rr", "rg", "rb", "gg", "gb", "bb", "rrr",
                                              "rrg", "rrb", "rgg", "rgb", "rbb", "ggg", "ggb", "gbb", "bbb"};
    EXPECT_EQ(expectedTermNames(3), degree3);
    for (int degree = 1; degree <= 5; ++degree) {
        SCOPED_TRACE(degree);
        const std::vector<std::string> expected = expectedTermNames(degree);
        MatrixOwner m(int(expected.size()), 2);
        m.block->data[0][0] = 2;
        m.block->data[1][0] = 3;
        m.block->data[2][0] = 5;
        ExpandTerms(m.block, 3, degree);
        for (size_t t = 0; t < expected.size(); ++t)
            EXPECT_EQ(termName(m.block->data[t][0]), expected[t]) << "term " << t;
        for (size_t t = 3; t < expected.size(); ++t)
            EXPECT_EQ(m.block->data[t][1], 0.0) << "an all-zero column stays zero";
    }
}

TEST(PolyModel, ExpandTermsStopsAtTheMatrixRows)
{
    MatrixOwner m(5, 1); // room for r, g, b, rr, rg of the 9 degree-2 terms
    m.block->data[0][0] = 2;
    m.block->data[1][0] = 3;
    m.block->data[2][0] = 5;
    ExpandTerms(m.block, 3, 2);
    EXPECT_EQ(m.block->data[4][0], 6.0);
    EXPECT_EQ(m.block->data[5][0], 0.0) << "the spare row is not written";
}

TEST(PolyModel, GammaAndBiasSteps)
{
    struct Case {
        const char* name;
        int mode; // -1: power terms
        float gamma;
        double in, out;
    };
    const Case cases[] = {
        {"power: 0 stays 0", -1, 2.2f, 0.0, 0.0},
        {"power: 0.25 ^ 0.5", -1, 0.5f, 0.25, 0.5},
        {"power: 1 stays 1", -1, 2.2f, 1.0, 1.0},
        {"bias 0.5 leaves the value", 1, 0.5f, 0.3, 0.3},
        {"bias 0.25: v / (2 (1 - v) + 1)", 1, 0.25f, 0.5, 0.25},
        {"bias gamma clamped to 0.9", 1, 3.0f, 0.5, 0.5 / ((1 / 0.9 - 2) * 0.5 + 1)},
        {"bias gamma clamped to 0.1", 1, 0.0f, 0.5, 0.5 / (8 * 0.5 + 1)},
        {"mode 0 of the bias step copies", 0, 0.25f, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixOwner src(3, 1), dst(3, 1);
        for (int i = 0; i < 3; ++i)
            src.block->data[i][0] = c.in;
        const float gammas[3] = {c.gamma, c.gamma, c.gamma};
        if (c.mode < 0)
            BuildPowerTerms(src.block, dst.block, gammas, 3, 1);
        else
            BuildBiasTerms(src.block, dst.block, gammas, 3, 1, c.mode);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(dst.block->data[i][0], c.out, 1e-12);
    }
}

TEST(PolyModel, EvaluationClipsBelowZeroOnly)
{
    PolyModelOwner owner;
    EngineCode code = kEngineOk;
    NewRgbPolyModel(&owner.model, 2, &code);
    MatrixBlock* M = owner.model.coefficients;
    // X = 2 rr, Y = -r + gb, Z = 0.5 b: at (0.5, 0.4, 0.9) with gammas (1, 2, 1):
    // terms r = 0.5, g = 0.16, b = 0.9.
    M->data[0][3] = 2.0;
    M->data[1][0] = -1.0;
    M->data[1][7] = 1.0;
    M->data[2][2] = 0.5;
    const float rgb[3] = {0.5f, 0.4f, 0.9f};
    const float gammas[3] = {1, 2, 1};
    float xyz[3];
    EvaluatePolyModel(2, rgb, xyz, M, gammas);
    EXPECT_NEAR(xyz[0], 0.5, 1e-6);
    EXPECT_EQ(xyz[1], 0.0f) << "-0.5 + 0.144 is clipped at 0";
    EXPECT_NEAR(xyz[2], 0.45, 1e-6);

    M->data[0][3] = 8.0; // X = 2.0: above 1 is kept
    EvaluatePolyModel(2, rgb, xyz, M, gammas);
    EXPECT_NEAR(xyz[0], 2.0, 1e-6);
}

TEST(PolyModel, LinearEvaluationReportsValuesOutsideTheUnitRange)
{
    PolyModelOwner owner;
    EngineCode code = kEngineOk;
    NewRgbPolyModel(&owner.model, 1, &code);
    MatrixBlock* M = owner.model.coefficients;
    const float gammas[3] = {1, 1, 1};
    struct Case {
        const char* name;
        double row0[3];
        float rgb[3];
        float x;
        bool outside;
    };
    const Case cases[] = {
        {"inside", {0.4, 0.3, 0.2}, {1, 1, 1}, 0.9f, false},
        {"above 1", {0.6, 0.3, 0.2}, {1, 1, 1}, 1.1f, true},
        {"below 0, clipped", {-0.6, 0.3, 0.2}, {1, 1, 0}, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int t = 0; t < 3; ++t)
            M->data[0][t] = c.row0[t];
        float xyz[3];
        bool outside = false;
        EvaluateLinearModel(c.rgb, xyz, M, gammas, 3, &outside);
        EXPECT_NEAR(xyz[0], c.x, 1e-6);
        EXPECT_EQ(outside, c.outside);
    }
}

TEST(PolyModel, SpectralEvaluationWritesAtMostOneBandPerTerm)
{
    struct Case {
        int degree;
        int written;
    };
    for (const Case c : {Case{5, 36}, Case{4, 34}}) {
        SCOPED_TRACE(c.degree);
        PolyModelOwner owner;
        EngineCode code = kEngineOk;
        NewRgbPolyModel(&owner.model, c.degree, &code);
        ASSERT_EQ(code, kEngineOk);
        // Every band row reflects 40 % from the red term alone.
        for (int j = 0; j < owner.model.coefficients->rows; ++j)
            owner.model.coefficients->data[j][0] = 0.4;
        SpectralData spectra[2] = {};
        spectra[0].start = 380;
        spectra[0].end = 730;
        spectra[0].step = 10;
        for (double& v : spectra[1].values)
            v = -1;
        const float points[6] = {255, 0, 0, 127.5f, 0, 0};
        const float gammas[3] = {1, 1, 1};
        ASSERT_EQ(EvaluateSpectralModel(&owner.model, points, spectra, 2, gammas), kEngineOk);
        for (int j = 0; j < 36; ++j) {
            EXPECT_NEAR(spectra[0].values[j], j < c.written ? 40.0 : 0.0, 1e-9) << "band " << j;
            EXPECT_NEAR(spectra[1].values[j], j < c.written ? 20.0 : 0.0, 1e-9) << "band " << j;
        }
        EXPECT_EQ(spectra[1].start, 380);
        EXPECT_EQ(spectra[1].end, 730);
        EXPECT_EQ(spectra[1].step, 10);
    }
}

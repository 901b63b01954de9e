#include "framework/TransferFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

const std::vector<ushort> kRed{0, 100, 65535};
const std::vector<ushort> kGreen{1, 200, 65534};
const std::vector<ushort> kBlue{2, 300, 65533};

std::vector<ushort> curveOf(const TransferFunctionIF& f, int index)
{
    const ushort* c = f.curve(index);
    return c ? std::vector<ushort>(c, c + f.length()) : std::vector<ushort>();
}

} // namespace

TEST(TransferFunction, ChannelsFollowTheLeadingCurves)
{
    struct Case {
        const char* name;
        int length;
        const ushort* first;
        const ushort* second;
        const ushort* third;
        int channels;
    };
    const Case cases[] = {
        {"three curves", 3, kRed.data(), kGreen.data(), kBlue.data(), 3},
        {"two curves", 3, kRed.data(), kGreen.data(), nullptr, 2},
        {"one curve", 3, kRed.data(), nullptr, nullptr, 1},
        {"a third without a second", 3, kRed.data(), nullptr, kBlue.data(), 1},
        {"no first curve", 3, nullptr, kGreen.data(), kBlue.data(), 0},
        {"length 0", 0, kRed.data(), kGreen.data(), kBlue.data(), 0},
        {"negative length", -5, kRed.data(), kGreen.data(), kBlue.data(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TransferFunction f(c.length, c.first, c.second, c.third);
        EXPECT_EQ(f.channelCount(), c.channels);
        EXPECT_EQ(f.length(), c.channels ? c.length : 0);
        const std::vector<ushort>* expected[] = {&kRed, &kGreen, &kBlue};
        for (int i = -1; i <= 3; ++i) {
            if (i >= 0 && i < c.channels) {
                EXPECT_NE(f.curve(i), expected[i]->data()) << "curve " << i << " must be a copy";
                EXPECT_EQ(curveOf(f, i), *expected[i]) << "curve " << i;
            } else {
                EXPECT_EQ(f.curve(i), nullptr) << "curve " << i;
            }
        }
    }
}

TEST(TransferFunction, EveryCopyOwnsItsCurves)
{
    auto original = std::make_unique<TransferFunction>(3, kRed.data(), kGreen.data(), kBlue.data());

    const TransferFunction copied(*original);
    const TransferFunction throughInterface(static_cast<const TransferFunctionIF&>(*original));
    TransferFunction assigned;
    assigned = *original;
    TransferFunction swapped(1, kBlue.data());
    swapped.swap(*original); // by value: the original keeps its curves
    EXPECT_EQ(curveOf(*original, 2), kBlue);

    original.reset();
    for (const TransferFunction* f : std::vector<const TransferFunction*>{&copied, &throughInterface, &assigned, &swapped}) {
        EXPECT_EQ(f->channelCount(), 3);
        EXPECT_EQ(curveOf(*f, 0), kRed);
        EXPECT_EQ(curveOf(*f, 2), kBlue);
    }

    TransferFunction moved(std::move(swapped));
    EXPECT_EQ(curveOf(moved, 1), kGreen);
    EXPECT_EQ(swapped.channelCount(), 0);
    EXPECT_EQ(swapped.length(), 0);
    EXPECT_EQ(swapped.curve(0), nullptr);

    moved.clear();
    EXPECT_EQ(moved.channelCount(), 0);
    EXPECT_EQ(moved.length(), 0);
    EXPECT_EQ(moved.curve(0), nullptr);
}

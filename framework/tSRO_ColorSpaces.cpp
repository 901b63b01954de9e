#include "framework/tSRO_ColorSpaces.h"

#include <atomic>
#include <cstddef>

namespace {

struct SignatureMapping {
    tSRO_Signature from;
    tSRO_Signature to;
};

constexpr SignatureMapping kColorSpaces[] = {
    {iccSignature("XYZ "), iccSignature("XYZ ")}, {iccSignature("Lab "), iccSignature("Lab ")},
    {iccSignature("Luv "), iccSignature("Luv ")}, {iccSignature("YCbr"), iccSignature("YCbr")},
    {iccSignature("Yxy "), iccSignature("Yxy ")}, {iccSignature("RGB "), iccSignature("RGB ")},
    {iccSignature("GRAY"), iccSignature("GRAY")}, {iccSignature("HSV "), iccSignature("HSV ")},
    {iccSignature("HLS "), iccSignature("HLS ")}, {iccSignature("CMYK"), iccSignature("CMYK")},
    {iccSignature("CMY "), iccSignature("CMY ")}, {iccSignature("1CLR"), iccSignature("1CLR")},
    {iccSignature("2CLR"), iccSignature("2CLR")}, {iccSignature("3CLR"), iccSignature("3CLR")},
    {iccSignature("4CLR"), iccSignature("4CLR")}, {iccSignature("5CLR"), iccSignature("5CLR")},
    {iccSignature("6CLR"), iccSignature("6CLR")}, {iccSignature("7CLR"), iccSignature("7CLR")},
    {iccSignature("8CLR"), iccSignature("8CLR")}, {iccSignature("9CLR"), iccSignature("9CLR")},
    {iccSignature("ACLR"), iccSignature("ACLR")}, {iccSignature("BCLR"), iccSignature("BCLR")},
    {iccSignature("CCLR"), iccSignature("CCLR")}, {iccSignature("DCLR"), iccSignature("DCLR")},
    {iccSignature("ECLR"), iccSignature("ECLR")}, {iccSignature("FCLR"), iccSignature("FCLR")},
    {iccSignature("MCH5"), iccSignature("5CLR")}, {iccSignature("MCH6"), iccSignature("6CLR")},
    {iccSignature("MCH7"), iccSignature("7CLR")}, {iccSignature("MCH8"), iccSignature("8CLR")},
    {iccSignature("NAME"), iccSignature("nmcl")},
};

constexpr SignatureMapping kProfileClasses[] = {
    {iccSignature("scnr"), iccSignature("scnr")}, {iccSignature("mntr"), iccSignature("mntr")},
    {iccSignature("prtr"), iccSignature("prtr")}, {iccSignature("link"), iccSignature("link")},
    {iccSignature("spac"), iccSignature("spac")}, {iccSignature("abst"), iccSignature("abst")},
    {iccSignature("nmcl"), iccSignature("nmcl")}, {iccSignature("mid "), iccSignature("mid ")},
    {iccSignature("mlnk"), iccSignature("mlnk")}, {iccSignature("mvis"), iccSignature("mvis")},
    {iccSignature("enc3"), iccSignature("cenc")},
};

struct ChannelCount {
    tSRO_Signature space;
    int channels;
};

constexpr ChannelCount kChannelCounts[] = {
    {iccSignature("GRAY"), 1}, {iccSignature("RGB "), 3}, {iccSignature("Lab "), 3},
    {iccSignature("XYZ "), 3}, {iccSignature("CMY "), 3}, {iccSignature("CMYK"), 4},
    {iccSignature("4CLR"), 4}, {iccSignature("5CLR"), 5}, {iccSignature("MCH5"), 5},
    {iccSignature("6CLR"), 6}, {iccSignature("MCH6"), 6}, {iccSignature("7CLR"), 7},
    {iccSignature("MCH7"), 7}, {iccSignature("8CLR"), 8}, {iccSignature("MCH8"), 8},
    {iccSignature("9CLR"), 9}, {iccSignature("ACLR"), 10}, {iccSignature("BCLR"), 11},
    {iccSignature("CCLR"), 12}, {iccSignature("DCLR"), 13}, {iccSignature("ECLR"), 14},
    {iccSignature("FCLR"), 15},
};

template <size_t N>
tSRO_Signature lookUp(const SignatureMapping (&table)[N], tSRO_Signature sig)
{
    for (const SignatureMapping& m : table)
        if (m.from == sig)
            return m.to;
    return 0;
}

std::atomic<unsigned char> frameworkFlag{0};

} // namespace

tSRO_Signature mapColorSpaceSignature(tSRO_Signature space) { return lookUp(kColorSpaces, space); }

tSRO_Signature mapProfileClassSignature(tSRO_Signature profileClass) { return lookUp(kProfileClasses, profileClass); }

tSRO_Signature mapTagSignature(tSRO_Signature tag)
{
    return tag == iccSignature("ncol") ? iccSignature("nmcl") : tag;
}

int tSRO_channelCount(tSRO_Signature space)
{
    for (const ChannelCount& c : kChannelCounts)
        if (c.space == space)
            return c.channels;
    return 0;
}

bool tSRO_isNColorSpace(tSRO_Signature space)
{
    return tSRO_channelCount(space) >= 4 && space != iccSignature("CMYK");
}

void tSRO_setFrameworkFlag(unsigned char flag) { frameworkFlag = flag; }

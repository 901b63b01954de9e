// An ICC profile opened from bytes: header, every tag read raw and the tags
// the program decodes itself, then transforms to and from the built-in Lab
// profile with a few colours through them.
#include "FuzzSupport.h"

#include "framework/ByteCursor.h"
#include "framework/tSRO_ColorProfile_MAX.h"
#include "framework/tSRO_ColorWorldIF.h"

#include <memory>
#include <vector>

namespace {

// The signatures of the tag table, read as a caller of getTagData would find them.
std::vector<tSRO_Signature> tagSignatures(const QByteArray& bytes)
{
    std::vector<tSRO_Signature> tags;
    const ByteCursor cursor(bytes.constData(), size_t(bytes.size()), true);
    uint32_t count = 0;
    if (!cursor.u32(128, count))
        return tags;
    for (uint32_t i = 0; i < count && i < 100; ++i) {
        uint32_t signature = 0;
        if (!cursor.u32(132 + 12 * size_t(i), signature))
            break;
        tags.push_back(signature);
    }
    return tags;
}

void convertSome(const tSRO_ColorWorldIF& world, int inChannels)
{
    double in[4 * 3] = {0, 0, 0, 0, 0.5, 0.25, 0.75, 0.1, 1, 1, 1, 1};
    double out[4 * 3] = {};
    if (inChannels == 3) {
        world.threeToLab(in, out, 3);
        world.threeToXYZ(in, out, 3);
        world.threeTo3(in, out, 3);
    } else if (inChannels == 4) {
        world.fourToLab(in, out, 3);
    }
    const double lab[9] = {0, 0, 0, 50, 20, -30, 100, 0, 0};
    world.labTo3(lab, out, 3);
    world.labTo4(lab, out, 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<tSRO_ColorProfile_MAX> lab(tSRO_ColorProfile_MAX::createBuiltIn(0));
    const QByteArray bytes = fuzz::bytes(data, size);
    std::unique_ptr<tSRO_ColorProfile_MAX> profile(tSRO_ColorProfile_MAX::createFromData(bytes));
    if (!profile)
        return 0;
    const tSRO_Signature space = profile->colorSpace();
    profile->pcs();
    profile->deviceClass();
    profile->version();
    profile->description();
    profile->privateData();

    for (tSRO_Signature tag : tagSignatures(bytes)) {
        uint32_t tagSize = 0;
        if (profile->getTagData(tag, tagSize, nullptr)) {
            std::vector<char> buffer(tagSize);
            fuzz::require(profile->getTagData(tag, tagSize, buffer.data()), "a tag's size was given but not its data");
        }
    }
    double xyz[3];
    for (tSRO_Signature tag : {iccSignature("wtpt"), iccSignature("bkpt"), iccSignature("lumi"),
                               iccSignature("rXYZ"), iccSignature("gXYZ"), iccSignature("bXYZ")})
        profile->getXYZTag(tag, xyz);
    QString text;
    for (tSRO_Signature tag : {iccSignature("cprt"), iccSignature("Exif"), iccSignature("wofl"), iccSignature("targ")})
        profile->getTextTag(tag, text);
    double matrix[9];
    profile->getMatrixTag(iccSignature("P1MX"), matrix);
    double primaries[3][3];
    profile->getPrimariesMatrix(primaries);
    std::vector<int> tables[3];
    double gammas[3];
    bool isGamma[3], isLstar[3];
    profile->getTRCInfo(tables, gammas, isGamma, isLstar);

    if (!lab)
        return 0;
    const int channels = space == iccSignature("CMYK") ? 4 : 3;
    for (int intent = 0; intent <= 3; ++intent) {
        if (std::unique_ptr<tSRO_ColorWorldIF> world(profile->createColorWorld(lab.get(), intent)); world)
            convertSome(*world, channels);
        if (std::unique_ptr<tSRO_ColorWorldIF> world(lab->createColorWorld(profile.get(), intent)); world)
            convertSome(*world, 3);
    }
    return 0;
}

#include "framework/tSRO_ColorWorld_MAX.h"

#include "framework/tSRO_ColorImageIF.h"
#include "framework/tSRO_ColorProfile_MAX_p.h"
#include "framework/tSRO_ColorSpaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Encodings on the way through a world:
//
//   caller's doubles            normalised floats           lcms2 float convention
//   Lab  L 0..100, a/b signed   L/100, (a+128)/255          L, a, b as they are
//   XYZ  0..100 (Y of white)    value x 0.005 (100 = 0.5)   Y of white = 1.0
//   device 0..1                 unchanged                   unchanged; ink spaces
//                                                           (CMY, CMYK, 5-15 colours) 0..100
//
// The normalised encoding is what threeTo3 exchanges with its caller.

namespace {

using ValueKind = tSRO_ColorWorld_MAX::ValueKind;

bool isInkSpace(int type)
{
    return type == PT_CMY || type == PT_CMYK || (type >= PT_MCH5 && type <= PT_MCH15);
}

float toNormalised(ValueKind kind, int channel, double value)
{
    switch (kind) {
    case ValueKind::Lab: return channel == 0 ? float(value / 100.0) : float((value + 128.0) / 255.0);
    case ValueKind::XYZ: return float(value * 0.005);
    default: return float(value);
    }
}

double fromNormalised(ValueKind kind, int channel, float value)
{
    switch (kind) {
    case ValueKind::Lab: return channel == 0 ? 100.0 * value : 255.0 * value - 128.0;
    case ValueKind::XYZ: return 200.0 * value;
    default: return value;
    }
}

// The float pixel format of a profile's data space, with its lcms2 colour-space type and channel count.
cmsUInt32Number floatFormat(cmsHPROFILE profile, int& type, int& channels)
{
    // A header may name any 32-bit value, but lcms2's enumeration holds only
    // those below 2^31 (the range of its enumerators): nothing above can be
    // a colour space it knows.
    const cmsUInt32Number raw = cmsUInt32Number(cmsGetColorSpace(profile));
    if (raw > 0x7FFFFFFFu)
        return 0;
    const cmsColorSpaceSignature space = cmsColorSpaceSignature(raw);
    type = _cmsLCMScolorSpace(space);
    channels = int(cmsChannelsOf(space));
    if (type <= 0 || channels < 1 || channels >= cmsMAXCHANNELS)
        return 0;
    return FLOAT_SH(1) | COLORSPACE_SH(cmsUInt32Number(type)) | CHANNELS_SH(cmsUInt32Number(channels)) | BYTES_SH(4);
}

} // namespace

void tSRO_ColorWorld_MAX::TransformCloser::operator()(void* transform) const
{
    if (transform)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform));
}

tSRO_ColorWorld_MAX::tSRO_ColorWorld_MAX(const tSRO_ColorProfile_MAX* source,
                                         const tSRO_ColorProfile_MAX* destination, int intent)
{
    if (!source || !destination)
        return;
    const cmsHPROFILE from = tSRO_ColorProfileAccess::parsedProfile(*source);
    const cmsHPROFILE to = tSRO_ColorProfileAccess::parsedProfile(*destination);
    if (!from || !to)
        return;
    const cmsUInt32Number libraryIntent = intent >= 1 && intent <= 3 ? cmsUInt32Number(intent) : INTENT_PERCEPTUAL;
    const cmsUInt32Number inputFormat = floatFormat(from, inputSpace_, inputChannels_);
    const cmsUInt32Number outputFormat = floatFormat(to, outputSpace_, outputChannels_);
    if (!inputFormat || !outputFormat)
        return;
    // No black-point compensation: the black-point-scaled intent of the
    // colour matches does its own scaling in XYZ.
    transform_.reset(cmsCreateTransform(from, inputFormat, to, outputFormat, libraryIntent, 0));
}

tSRO_ColorWorld_MAX::~tSRO_ColorWorld_MAX() = default;

bool tSRO_ColorWorld_MAX::isValid() const
{
    return transform_ != nullptr;
}

float tSRO_ColorWorld_MAX::toLibrary(int spaceType, int channel, float normalised)
{
    if (spaceType == PT_Lab || spaceType == PT_LabV2)
        return channel == 0 ? 100.0f * normalised : 255.0f * normalised - 128.0f;
    if (spaceType == PT_XYZ)
        return 2.0f * normalised;
    if (isInkSpace(spaceType))
        return 100.0f * normalised;
    return normalised;
}

float tSRO_ColorWorld_MAX::fromLibrary(int spaceType, int channel, float value)
{
    if (spaceType == PT_Lab || spaceType == PT_LabV2)
        return channel == 0 ? value / 100.0f : (value + 128.0f) / 255.0f;
    if (spaceType == PT_XYZ)
        return 0.5f * value;
    if (isInkSpace(spaceType))
        return value / 100.0f;
    return value;
}

bool tSRO_ColorWorld_MAX::convertBatch(const double* in, ValueKind inKind, int inChannels, double* out,
                                       ValueKind outKind, int outChannels, int count) const
{
    // A batch whose channel counts differ from the transform's would be read
    // or written with the wrong stride.
    if (!transform_ || !in || !out || count < 1 || inChannels != inputChannels_ || outChannels != outputChannels_)
        return false;
    try {
        const size_t n = size_t(count);
        std::vector<float> input(n * size_t(inChannels));
        std::vector<float> output(n * size_t(outChannels), 0.0f);
        for (size_t i = 0; i < input.size(); ++i) {
            const int channel = int(i % size_t(inChannels));
            input[i] = toLibrary(inputSpace_, channel, toNormalised(inKind, channel, in[i]));
        }
        cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_.get()), input.data(), output.data(),
                       cmsUInt32Number(count));
        for (size_t i = 0; i < output.size(); ++i) {
            const int channel = int(i % size_t(outChannels));
            out[i] = fromNormalised(outKind, channel, fromLibrary(outputSpace_, channel, output[i]));
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool tSRO_ColorWorld_MAX::labTo4(const double* lab, double* out, int count) const
{
    return convertBatch(lab, ValueKind::Lab, 3, out, ValueKind::Device, 4, count);
}

bool tSRO_ColorWorld_MAX::labTo3(const double* lab, double* out, int count) const
{
    return convertBatch(lab, ValueKind::Lab, 3, out, ValueKind::Device, 3, count);
}

bool tSRO_ColorWorld_MAX::fourToLab(const double* in, double* lab, int count) const
{
    return convertBatch(in, ValueKind::Device, 4, lab, ValueKind::Lab, 3, count);
}

bool tSRO_ColorWorld_MAX::threeToLab(const double* in, double* lab, int count) const
{
    return convertBatch(in, ValueKind::Device, 3, lab, ValueKind::Lab, 3, count);
}

bool tSRO_ColorWorld_MAX::xyzTo3(const double* xyz, double* out, int count) const
{
    return convertBatch(xyz, ValueKind::XYZ, 3, out, ValueKind::Device, 3, count);
}

bool tSRO_ColorWorld_MAX::threeToXYZ(const double* in, double* xyz, int count) const
{
    return convertBatch(in, ValueKind::Device, 3, xyz, ValueKind::XYZ, 3, count);
}

bool tSRO_ColorWorld_MAX::threeTo3(const double* in, double* out, int count) const
{
    return convertBatch(in, ValueKind::Normalised, 3, out, ValueKind::Normalised, 3, count);
}

bool tSRO_ColorWorld_MAX::threeTo3InPlace(double* values, int count) const
{
    return threeTo3(values, values, count);
}

namespace {

// Channels of an image that take part in a conversion: all of them for an
// image without a colour space, else no more than its colour space has.
int usedChannels(const tSRO_ColorImageIF& image)
{
    if (image.colorSpace() == kNoSignature)
        return image.channels();
    return std::min(tSRO_channelCount(image.colorSpace()), image.channels());
}

enum class SampleKind { Byte, Word, Float, Unsupported };

SampleKind sampleKind(const tSRO_ColorImageIF& image)
{
    if (image.is8Bit())
        return SampleKind::Byte;
    if (image.is16Bit())
        return SampleKind::Word;
    return image.bitsPerSample() == 32 ? SampleKind::Float : SampleKind::Unsupported;
}

float readFloat(const uint8_t* sample)
{
    float v;
    std::memcpy(&v, sample, sizeof v);
    return v;
}

// Float samples above 1 are brought into the transform's range: values up to 1
// by a 5/12 power scaled to 1/12, larger ones logarithmically against the
// image's largest sample.
float compressFloatSample(float h, float logMaximum)
{
    if (h <= 1.0f)
        return float(std::pow(double(std::max(h, 0.0f)), 0.4166666666666667) * 0.08333333333333333);
    return float((std::log(double(std::max(h, 0.00001f))) + 0.08333333333333333) / double(logMaximum));
}

// Rounds halves upward in single precision and keeps the value inside the sample range.
template <typename T>
T storeInteger(float value, float maximum)
{
    const float scaled = std::floor(value * maximum + 0.5f);
    return T(std::min(std::max(scaled, 0.0f), maximum));
}

} // namespace

bool tSRO_ColorWorld_MAX::convertImage(const tSRO_ColorImageIF* source, tSRO_ColorImageIF* destination) const
{
    if (!transform_ || !source || !destination || source->width() != destination->width() ||
        source->height() != destination->height())
        return false;
    const SampleKind in = sampleKind(*source), out = sampleKind(*destination);
    // Images with fewer channels than the transform would feed it undefined
    // values; further channels of the source are not read.
    if (in == SampleKind::Unsupported || out == SampleKind::Unsupported || usedChannels(*source) < inputChannels_ ||
        usedChannels(*destination) < outputChannels_)
        return false;
    const int width = source->width(), height = source->height();
    const int inChannels = inputChannels_, outChannels = outputChannels_;
    const int destinationChannels = destination->channels();

    float logMaximum = 0.0f;
    bool compress = false;
    if (in == SampleKind::Float) {
        float maximum = 0.0f;
        for (int r = 0; r < height; ++r)
            for (int p = 0; p < width; ++p)
                for (int c = 0; c < inChannels; ++c)
                    maximum = std::max(maximum, readFloat(source->samplePtr(r, p, c)));
        compress = maximum > 1.0f;
        logMaximum = std::log(maximum);
    }

    std::vector<float> inputRow, outputRow;
    try {
        inputRow.assign(size_t(width) * size_t(inChannels), 0.0f);
        outputRow.assign(size_t(width) * size_t(outChannels), 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto transform = static_cast<cmsHTRANSFORM>(transform_.get());
    for (int r = 0; r < height; ++r) {
        float* value = inputRow.data();
        for (int p = 0; p < width; ++p)
            for (int c = 0; c < inChannels; ++c) {
                const uint8_t* sample = source->samplePtr(r, p, c);
                float normalised;
                if (in == SampleKind::Byte)
                    normalised = *sample / 255.0f;
                else if (in == SampleKind::Word) {
                    uint16_t word;
                    std::memcpy(&word, sample, sizeof word);
                    normalised = word / 65535.0f;
                } else {
                    normalised = readFloat(sample);
                    if (compress)
                        normalised = compressFloatSample(normalised, logMaximum);
                }
                *value++ = toLibrary(inputSpace_, c, normalised);
            }
        cmsDoTransform(transform, inputRow.data(), outputRow.data(), cmsUInt32Number(width));
        for (int p = 0; p < width; ++p) {
            const float* result = outputRow.data() + size_t(p) * size_t(outChannels);
            for (int c = 0; c < destinationChannels; ++c) {
                uint8_t* sample = destination->samplePtr(r, p, c);
                const float normalised = c < outChannels ? fromLibrary(outputSpace_, c, result[c]) : 0.0f;
                if (out == SampleKind::Byte) {
                    *sample = storeInteger<uint8_t>(normalised, 255.0f);
                } else if (out == SampleKind::Word) {
                    const uint16_t word = storeInteger<uint16_t>(normalised, 65535.0f);
                    std::memcpy(sample, &word, sizeof word);
                } else {
                    std::memcpy(sample, &normalised, sizeof normalised);
                }
            }
        }
    }
    return true;
}

tSRO_ColorWorldIF* tSRO_ColorProfile_MAX::createColorWorld(const tSRO_ColorProfileIF* destination, int intent) const
{
    if (intent == tSRO_ColorWorldIF::RelativeBlackPointScaled)
        return nullptr;
    std::unique_ptr<tSRO_ColorWorld_MAX> world(
        new tSRO_ColorWorld_MAX(this, dynamic_cast<const tSRO_ColorProfile_MAX*>(destination), intent));
    return world->isValid() ? world.release() : nullptr;
}

/*
 * Converts colour values and images between a source and a destination profile, through one of two
 * routes. Intents other than RelativeBlackPointScaled use the single direct world. That intent
 * instead goes source to XYZ, scales the black point there, and continues from XYZ to the
 * destination. A conversion first checks its arguments against the two cached colour spaces and
 * builds the worlds when neither route exists. It then has to test which route it got, because
 * building can fail silently. Setters that change a profile or the intent go through reset(), so
 * the next conversion builds again from the new state.
 */
#include "framework/tSRO_ColorMatch.h"

#include "colour/tSRO_ColorimetryIF.h"
#include "framework/tSRO_ColorImage.h"
#include "framework/tSRO_ColorProfileDCPIF.h"
#include "framework/tSRO_ColorProfile_MAX.h"
#include "framework/tSRO_ProfileCreators.h"

#include <QImage>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The D50 white in percent serves twice: as the white of the Lab conversions and as the fixed
// point of the black-point scaling. Both must use the same triple, or neutral white would shift on
// the XYZ route.
constexpr double kD50[3] = {96.422, 100.0, 82.521};
constexpr tSRO_Signature kLab = iccSignature("Lab ");
constexpr tSRO_Signature kXYZ = iccSignature("XYZ ");
constexpr tSRO_Signature kRGB = iccSignature("RGB ");
constexpr tSRO_Signature kCMYK = iccSignature("CMYK");

// A null or other kind of source profile fails the cast and gives null, which callers treat as a
// missing route. They take ownership of the world by putting it in a smart pointer.
tSRO_ColorWorldIF* createWorld(const tSRO_ColorProfileIF* from, const tSRO_ColorProfileIF* to, int intent)
{
    const auto* icc = dynamic_cast<const tSRO_ColorProfile_MAX*>(from);
    return icc ? icc->createColorWorld(to, intent) : nullptr;
}

tSRO_Signature spaceOf(const tSRO_ColorProfileIF* profile)
{
    return profile ? profile->colorSpace() : kNoSignature;
}

// A zero-filled array of `count` XYZ triples, empty when memory runs out.
std::vector<double> xyzWorkArray(int count)
{
    // Turning the exception into an empty vector lets the conversions answer false. Since
    // prepare() has already refused counts below 1, an empty result there means only that memory
    // ran out.
    try {
        return std::vector<double>(size_t(count) * 3, 0.0);
    } catch (const std::bad_alloc&) {
        return std::vector<double>();
    }
}

// Lab triples (D50) as XYZ in percent; empty when memory runs out.
std::vector<double> labArrayToXYZ(const double* lab, int count)
{
    std::vector<double> xyz = xyzWorkArray(count);
    // The loop runs over the array's own size, so a failed allocation skips it and the empty
    // vector reaches the caller as the failure sign.
    for (size_t i = 0; i < xyz.size(); i += 3) {
        const auto v = tSRO_ColorimetryIF::labToXYZPercent(lab + i, kD50);
        std::copy(v.begin(), v.end(), xyz.begin() + i);
    }
    return xyz;
}

void xyzArrayToLab(const double* xyz, double* lab, int count)
{
    for (size_t i = 0; i < size_t(count) * 3; i += 3) {
        const auto v = tSRO_ColorimetryIF::xyzToLabPercent(xyz + i, kD50);
        std::copy(v.begin(), v.end(), lab + i);
    }
}

} // namespace

// The space signatures are read from the clones, which works because source_ and destination_ are
// declared, and so initialised, before them. Negative black settings are folded to -1, meaning
// "measure". No world is built here, so construction stays cheap and a bad profile shows only at
// the first conversion.
tSRO_ColorMatch::tSRO_ColorMatch(const tSRO_ColorProfileIF* source, const tSRO_ColorProfileIF* destination,
                                 int intent, double sourceBlack, double destinationBlack)
    : source_(tSRO_cloneProfile(source)),
      destination_(tSRO_cloneProfile(destination)),
      reference_(tSRO_createGenericXYZProfile()),
      intent_(intent),
      sourceBlackSetting_(sourceBlack < 0.0 ? -1.0 : sourceBlack),
      destinationBlackSetting_(destinationBlack < 0.0 ? -1.0 : destinationBlack),
      sourceSpace_(spaceOf(source_.get())),
      destinationSpace_(spaceOf(destination_.get()))
{
    reset();
}

// The worlds are not copied: the new match clones the profiles and builds its own worlds at its
// first conversion.
tSRO_ColorMatch::tSRO_ColorMatch(const tSRO_ColorMatch& other)
    : tSRO_ColorMatch(other.source_.get(), other.destination_.get(), other.intent_, other.sourceBlackY_,
                      other.destinationBlackY_)
{
}

tSRO_ColorMatch::~tSRO_ColorMatch() = default;

// Clears what buildWorlds() derives, but keeps the profiles, the intent and the black settings it
// derives from. The identity matrices and a luminance Y of 1 are neutral, so profiles without the
// tags leave colours unchanged when the adapt and luminance flags are set.
void tSRO_ColorMatch::reset()
{
    world_.reset();
    toXYZ_.reset();
    fromXYZ_.reset();
    sourceBlackY_ = -1.0;
    destinationBlackY_ = -1.0;
    tSRO_ColorimetryIF::identityMatrix(sourceAdaptation_);
    tSRO_ColorimetryIF::identityMatrix(inverseSourceAdaptation_);
    tSRO_ColorimetryIF::identityMatrix(destinationAdaptation_);
    for (double* luminance : {sourceLuminance_, destinationLuminance_}) {
        luminance[0] = 0.0;
        luminance[1] = 1.0;
        luminance[2] = 0.0;
    }
}

// Without the reference, even a DCP source is returned itself; convertImage() makes the same
// distinction before it converts camera values to XYZ.
const tSRO_ColorProfileIF* tSRO_ColorMatch::buildingProfile() const
{
    if (reference_ && source_ && source_->isDCP())
        return reference_.get();
    return source_.get();
}

// Reports nothing: on failure the world pointers stay null, callers see that through world_ and
// hasXYZRoute(), and the next conversion tries again.
void tSRO_ColorMatch::buildWorlds()
{
    reset();
    const tSRO_ColorProfileIF* building = buildingProfile();
    if (!building || !destination_ || !building->isValid() || !destination_->isValid())
        return;
    // This branch fills only the XYZ pair and the other only world_. The two routes therefore
    // never exist together, and a set world_ is enough to choose the direct one. Black points must
    // be settled here because each later scaling reads them.
    if (intent_ == tSRO_ColorWorldIF::RelativeBlackPointScaled) {
        sourceBlackY_ = sourceBlackSetting_ >= 0.0 ? sourceBlackSetting_ : blackPointY(source_.get());
        destinationBlackY_ =
            destinationBlackSetting_ >= 0.0 ? destinationBlackSetting_ : blackPointY(destination_.get());
        if (reference_) {
            toXYZ_.reset(createWorld(building, reference_.get(), tSRO_ColorWorldIF::RelativeColorimetric));
            fromXYZ_.reset(createWorld(reference_.get(), destination_.get(), tSRO_ColorWorldIF::RelativeColorimetric));
        }
    } else {
        world_.reset(createWorld(building, destination_.get(), intent_));
    }

    const tSRO_Signature chad = iccSignature("chad");
    // The buffer is reused for the destination below, so the source matrix is copied and inverted
    // first. A matrix that cannot be inverted falls back to identity, which makes undoing the
    // adaptation a no-op.
    double matrix[9];
    if (building->getMatrixTag(chad, matrix)) {
        tSRO_ColorimetryIF::copyMatrix(matrix, sourceAdaptation_);
        if (!tSRO_ColorimetryIF::invertMatrix(matrix, inverseSourceAdaptation_))
            tSRO_ColorimetryIF::identityMatrix(inverseSourceAdaptation_);
    }
    if (destination_->getMatrixTag(chad, matrix))
        tSRO_ColorimetryIF::copyMatrix(matrix, destinationAdaptation_);

    // Luminance is kept relative to 100: a tag with Y = 160 becomes 1.6, the factor by which
    // rgbToXYZ() multiplies and xyzToRGB() divides.
    const tSRO_Signature lumi = iccSignature("lumi");
    double xyz[3];
    if (building->getXYZTag(lumi, xyz))
        tSRO_ColorimetryIF::scaleVector(0.01, xyz, sourceLuminance_);
    if (destination_->getXYZTag(lumi, xyz))
        tSRO_ColorimetryIF::scaleVector(0.01, xyz, destinationLuminance_);
}

// True means only that the arguments fit. The spaces are compared before anything is built, so a
// mismatched call costs nothing, but callers must still check for a route afterwards.
bool tSRO_ColorMatch::prepare(const void* in, const void* out, int count, tSRO_Signature from, tSRO_Signature to)
{
    if (!in || !out || count < 1 || sourceSpace_ != from || destinationSpace_ != to)
        return false;
    if (!world_ && !hasXYZRoute())
        buildWorlds();
    return true;
}

// With source black Y 2 and destination black Y 0.5, k = 0.995 / 0.98, about 1.0153. Both values
// must be at least 0, which rejects the -1 of a failed measurement, and below 100, which keeps the
// divisor above zero. The negated test also turns NaN into 0.
double tSRO_ColorMatch::blackPointScale() const
{
    if (!(sourceBlackY_ >= 0.0 && sourceBlackY_ < 100.0 && destinationBlackY_ >= 0.0 && destinationBlackY_ < 100.0))
        return 0.0;
    const double k = (1.0 - destinationBlackY_ / 100.0) / (1.0 - sourceBlackY_ / 100.0);
    return k > 0.0 ? k : 0.0;
}

// Refusing when k is 0 makes the whole conversion fail instead of passing on colours without the
// black-point shift.
bool tSRO_ColorMatch::scaleBlackPoint(double* xyz, int count) const
{
    const double k = blackPointScale();
    if (count < 1 || k <= 0.0)
        return false;
    // A linear map with the white as fixed point; i % 3 picks the white's X, Y or Z. For k =
    // 1.0153, Y = 2 becomes 2.0306 - 1.5306 = 0.5, while Y = 100 stays 100. Results below zero are
    // kept here, unlike in the image version.
    for (size_t i = 0; i < size_t(count) * 3; ++i)
        xyz[i] = k * xyz[i] + (1.0 - k) * kD50[i % 3];
    return true;
}

// The pattern shared by the batch conversions: check, take the direct world if there is one,
// otherwise scale in XYZ between the two worlds. Lab input needs no toXYZ_ step because the
// formula gives D50 XYZ directly, yet the route still requires both worlds.
bool tSRO_ColorMatch::labToCMYK(const double* lab, double* cmyk, int count)
{
    if (!prepare(lab, cmyk, count, kLab, kCMYK))
        return false;
    if (world_)
        return world_->labTo4(lab, cmyk, count);
    if (!hasXYZRoute())
        return false;
    std::vector<double> xyz = labArrayToXYZ(lab, count);
    if (xyz.empty())
        return false;
    // Scaling works in place on the temporary array, so the caller's Lab values stay untouched,
    // and a refused scaling stops before any CMYK is written.
    return scaleBlackPoint(xyz.data(), count) && fromXYZ_->xyzTo4(xyz.data(), cmyk, count);
}

bool tSRO_ColorMatch::labToRGB(const double* lab, double* rgb, int count)
{
    if (!prepare(lab, rgb, count, kLab, kRGB))
        return false;
    if (world_)
        return world_->labTo3(lab, rgb, count);
    if (!hasXYZRoute())
        return false;
    std::vector<double> xyz = labArrayToXYZ(lab, count);
    if (xyz.empty())
        return false;
    return scaleBlackPoint(xyz.data(), count) && fromXYZ_->xyzTo3(xyz.data(), rgb, count);
}

// The mirror of labToCMYK(): toXYZ_ does the profile step and the closing Lab step is plain
// arithmetic. Scaling must come before that step, since the map is linear in XYZ and not in Lab.
bool tSRO_ColorMatch::cmykToLab(const double* cmyk, double* lab, int count)
{
    if (!prepare(cmyk, lab, count, kCMYK, kLab))
        return false;
    if (world_)
        return world_->fourToLab(cmyk, lab, count);
    if (!hasXYZRoute())
        return false;
    std::vector<double> xyz = xyzWorkArray(count);
    if (xyz.empty() || !toXYZ_->fourToXYZ(cmyk, xyz.data(), count) || !scaleBlackPoint(xyz.data(), count))
        return false;
    xyzArrayToLab(xyz.data(), lab, count);
    return true;
}

bool tSRO_ColorMatch::rgbToLab(const double* rgb, double* lab, int count)
{
    if (!prepare(rgb, lab, count, kRGB, kLab))
        return false;
    if (world_)
        return world_->threeToLab(rgb, lab, count);
    if (!hasXYZRoute())
        return false;
    std::vector<double> xyz = xyzWorkArray(count);
    if (xyz.empty() || !toXYZ_->threeToXYZ(rgb, xyz.data(), count) || !scaleBlackPoint(xyz.data(), count))
        return false;
    xyzArrayToLab(xyz.data(), lab, count);
    return true;
}

// The two flags act only with a direct world; on the XYZ route they are ignored and only the black
// point is scaled.
bool tSRO_ColorMatch::xyzToRGB(const double* xyz, double* rgb, int count, bool adapt, bool luminance)
{
    if (!prepare(xyz, rgb, count, kXYZ, kRGB))
        return false;
    if (world_) {
        if (!adapt && !luminance)
            return world_->xyzTo3(xyz, rgb, count);
        // The input is const, so the adjusted values go into a copy.
        std::vector<double> copy = xyzWorkArray(count);
        if (copy.empty())
            return false;
        for (int i = 0; i < count; ++i) {
            double v[3] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
            // A luminance Y of zero or less would make the division meaningless, so the values
            // then pass unscaled. With a luminance of 1.6, a Y of 80 becomes 50.
            if (luminance && destinationLuminance_[1] > 0.0)
                for (double& c : v)
                    c /= destinationLuminance_[1];
            if (adapt)
                tSRO_ColorimetryIF::multiplyMatrixVector(destinationAdaptation_, v, copy.data() + 3 * i);
            else
                std::copy(v, v + 3, copy.begin() + 3 * i);
        }
        return world_->xyzTo3(copy.data(), rgb, count);
    }
    if (!hasXYZRoute())
        return false;
    std::vector<double> scaled = xyzWorkArray(count);
    if (scaled.empty())
        return false;
    std::copy(xyz, xyz + 3 * size_t(count), scaled.begin());
    return scaleBlackPoint(scaled.data(), count) && fromXYZ_->xyzTo3(scaled.data(), rgb, count);
}

// Writes XYZ straight into the caller's array and adjusts it there, without a work array. As in
// xyzToRGB(), the flags have no effect on the XYZ route.
bool tSRO_ColorMatch::rgbToXYZ(const double* rgb, double* xyz, int count, bool adapt, bool luminance)
{
    if (!prepare(rgb, xyz, count, kRGB, kXYZ))
        return false;
    if (world_ && world_->threeToXYZ(rgb, xyz, count)) {
        // The flags undo what the direct world's source profile did to its colours.
        for (int i = 0; i < count; ++i) {
            double* v = xyz + 3 * i;
            if (adapt) {
                // The product is written over v, so its input must be a separate copy; otherwise
                // later components would be computed from already changed ones.
                const double in[3] = {v[0], v[1], v[2]};
                tSRO_ColorimetryIF::multiplyMatrixVector(inverseSourceAdaptation_, in, v);
            }
            if (luminance && sourceLuminance_[1] > 0.0)
                for (int c = 0; c < 3; ++c)
                    v[c] *= sourceLuminance_[1];
        }
        return true;
    }
    // Also reached when the direct world fails; no XYZ pair exists then, so the answer is false.
    return hasXYZRoute() && toXYZ_->threeToXYZ(rgb, xyz, count) && scaleBlackPoint(xyz, count);
}

bool tSRO_ColorMatch::rgbToRGB(const double* in, double* out, int count)
{
    if (!prepare(in, out, count, kRGB, kRGB))
        return false;
    if (world_)
        return world_->threeTo3(in, out, count);
    if (!hasXYZRoute())
        return false;
    // All input is read into this array before any output is written, so on this route in and out
    // may be the same array.
    std::vector<double> xyz = xyzWorkArray(count);
    return !xyz.empty() && toXYZ_->threeToXYZ(in, xyz.data(), count) && scaleBlackPoint(xyz.data(), count) &&
           fromXYZ_->xyzTo3(xyz.data(), out, count);
}

bool tSRO_ColorMatch::rgbToRGBInPlace(double* values, int count)
{
    if (!prepare(values, values, count, kRGB, kRGB))
        return false;
    if (world_)
        return world_->threeTo3InPlace(values, count);
    // Relies on rgbToRGB() going through its own XYZ array. Its second prepare() finds the
    // existing pair and does not build again.
    return rgbToRGB(values, values, count);
}

// A null profile leaves the side, its space and the built worlds as they were. Otherwise the
// cached space has to change with the profile, because prepare() and convertImage() compare
// against it, and the reset drops worlds made from the old profile.
void tSRO_ColorMatch::replaceSide(ProfilePtr& side, tSRO_Signature& space, ProfilePtr profile)
{
    if (!profile)
        return;
    side = std::move(profile);
    space = side->colorSpace();
    reset();
}

void tSRO_ColorMatch::setSource(const tSRO_ColorProfileIF* profile)
{
    replaceSide(source_, sourceSpace_, ProfilePtr(tSRO_cloneProfile(profile)));
}

void tSRO_ColorMatch::setSource(const QString& path)
{
    replaceSide(source_, sourceSpace_, ProfilePtr(tSRO_createProfileFromPath(path, false)));
}

void tSRO_ColorMatch::setDestination(const tSRO_ColorProfileIF* profile)
{
    replaceSide(destination_, destinationSpace_, ProfilePtr(tSRO_cloneProfile(profile)));
}

void tSRO_ColorMatch::setDestination(const QString& path)
{
    replaceSide(destination_, destinationSpace_, ProfilePtr(tSRO_createProfileFromPath(path, false)));
}

// Drops the worlds even when the value is the same, since the intent decides which route gets
// built.
void tSRO_ColorMatch::setIntent(int intent)
{
    intent_ = intent;
    reset();
}

double tSRO_ColorMatch::sourceTargetTemperature() const
{
    return source_ ? source_->targetTemperature() : 0.0;
}

void tSRO_ColorMatch::setSourceTargetTemperature(double kelvin)
{
    if (!source_)
        return;
    // The clone held here is changed, not the caller's profile, and worlds built before the change
    // must not be used again.
    source_->setTargetTemperature(kelvin);
    reset();
}

bool tSRO_ColorMatch::isSourceXZScaling() const
{
    return source_ ? source_->isXZScaling() : false;
}

void tSRO_ColorMatch::setSourceXZScaling(bool on)
{
    // The DCP reads the flag at each conversion: the worlds stay valid.
    if (source_)
        source_->setXZScaling(on);
}

bool tSRO_ColorMatch::getSourceXYZTag(tSRO_Signature tag, double xyz[3]) const
{
    return source_ && source_->getXYZTag(tag, xyz);
}

bool tSRO_ColorMatch::setSourceXYZTag(tSRO_Signature tag, const double xyz[3])
{
    if (!source_)
        return false;
    // The reset happens even when the tag could not be set. It also makes a changed 'lumi' value
    // count, as the luminance is read only while the worlds are built.
    const bool changed = source_->setXYZTag(tag, xyz);
    reset();
    return changed;
}

bool tSRO_ColorMatch::getDestinationXYZTag(tSRO_Signature tag, double xyz[3]) const
{
    return destination_ && destination_->getXYZTag(tag, xyz);
}

tSRO_ColorMatchIF* tSRO_createColorMatch(const tSRO_ColorProfileIF* source, const tSRO_ColorProfileIF* destination,
                                         int intent, double sourceBlack, double destinationBlack)
{
    try {
        return new tSRO_ColorMatch(source, destination, intent, sourceBlack, destinationBlack);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

tSRO_ColorMatchIF* tSRO_cloneColorMatch(const tSRO_ColorMatchIF* match)
{
    const auto* own = dynamic_cast<const tSRO_ColorMatch*>(match);
    if (!own)
        return nullptr;
    try {
        return new tSRO_ColorMatch(*own);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using ImagePtr = std::unique_ptr<tSRO_ColorImageIF>;

// 16-bit XYZ samples: 32768 stands for 100.
constexpr double kXYZSampleScale = 327.68;

// Copying the bytes avoids assuming that the address is aligned for a 16-bit word. A word of 16384
// reads as 50.
double readXYZSample(const tSRO_ColorImageIF& image, int row, int pixel, int channel)
{
    uint16_t word;
    std::memcpy(&word, image.samplePtr(row, pixel, channel), sizeof word);
    return word / kXYZSampleScale;
}

void writeXYZSample(tSRO_ColorImageIF& image, int row, int pixel, int channel, double value)
{
    // Rounds to the nearest step of about 0.003: the white's Z of 82.521 gives 27040.48 and is
    // stored as 27040. Limiting comes before the cast because converting an out-of-range double to
    // an integer is undefined; negative values become 0 and values above about 199.998 become
    // 65535.
    const double scaled = std::round(value * kXYZSampleScale);
    const uint16_t word = uint16_t(std::min(std::max(scaled, 0.0), 65535.0));
    std::memcpy(image.samplePtr(row, pixel, channel), &word, sizeof word);
}

ImagePtr xyzImage(int width, int height)
{
    try {
        return ImagePtr(tSRO_createImage(width, height, kXYZ, 16, 3, 0, false));
    } catch (const std::bad_alloc&) {
        return ImagePtr();
    }
}

} // namespace

// Sends XYZ zero perceptually into the device space, then brings that device colour back relative
// colorimetrically, which reveals how dark the profile really gets. Any failure gives -1, which
// later makes blackPointScale() return 0 and the conversions of this intent fail.
double tSRO_ColorMatch::blackPointY(const tSRO_ColorProfileIF* profile) const
{
    if (!reference_ || !profile)
        return -1.0;
    const WorldPtr in(createWorld(reference_.get(), profile, tSRO_ColorWorldIF::Perceptual));
    const WorldPtr out(createWorld(profile, reference_.get(), tSRO_ColorWorldIF::RelativeColorimetric));
    if (!in || !out)
        return -1.0;
    // XYZ black into the profile's device space and back.
    const ImagePtr xyz = xyzImage(1, 1);
    if (!xyz)
        return -1.0;
    for (int c = 0; c < 3; ++c)
        writeXYZSample(*xyz, 0, 0, c, 0.0);
    const tSRO_Signature space = profile->colorSpace();
    // No device round trip is made for these spaces: the zero just written is read back, so the
    // black point is 0.
    if (space == kLab || space == kXYZ)
        return readXYZSample(*xyz, 0, 0, 1);
    // Spaces other than CMYK and RGB leave this null and end in -1.
    ImagePtr device;
    if (space == kCMYK)
        device.reset(tSRO_createImage(1, 1, kCMYK, 8, 4, 0, false));
    else if (space == kRGB)
        device.reset(tSRO_createImage(1, 1, kRGB, 16, 3, 0, false));
    // The one-pixel XYZ image is first the input and then the result, so the Y read afterwards is
    // the measured one.
    if (!device || !in->convertImage(xyz.get(), device.get()) || !out->convertImage(device.get(), xyz.get()))
        return -1.0;
    return readXYZSample(*xyz, 0, 0, 1);
}

// Same map as for arrays, but through 16-bit samples, so colours darker than the source black
// clip. With source black 2 and destination black 0, k is about 1.0204 and a Y of 1 would become
// -1.02, which is stored as 0.
bool tSRO_ColorMatch::scaleBlackPoint(tSRO_ColorImageIF* image) const
{
    const double k = blackPointScale();
    if (!image || image->colorSpace() != kXYZ || !image->is16Bit() || image->channels() < 3 || k <= 0.0)
        return false;
    for (int r = 0; r < image->height(); ++r)
        for (int p = 0; p < image->width(); ++p)
            for (int c = 0; c < 3; ++c)
                writeXYZSample(*image, r, p, c, k * readXYZSample(*image, r, p, c) + (1.0 - k) * kD50[c]);
    return true;
}

// Does its own checks because the spaces come from the images as well as the profiles. The white
// balance is used only where a DCP source converts to XYZ; other sources ignore it.
bool tSRO_ColorMatch::convertImage(const tSRO_ColorImageIF* source, tSRO_ColorImageIF* destination,
                                   const double* whiteBalance)
{
    if (!source || !destination || source->width() != destination->width() ||
        source->height() != destination->height() || source->colorSpace() != sourceSpace_ ||
        destination->colorSpace() != destinationSpace_)
        return false;
    if (!world_ && !hasXYZRoute())
        buildWorlds();
    // Null for sources that are not DCP, so the pointer also selects the path below.
    const auto* dcp = source_ && source_->isDCP() ? dynamic_cast<const tSRO_ColorProfileDCPIF*>(source_.get()) : nullptr;
    if (!world_) {
        if (!hasXYZRoute())
            return false;
        const ImagePtr xyz = xyzImage(source->width(), source->height());
        if (!xyz)
            return false;
        // A DCP brings its camera values into XYZ itself; the world from the
        // XYZ reference would read them as XYZ.
        const bool inXYZ = dcp ? dcp->convertImageToXYZ(source, xyz.get(), whiteBalance)
                               : toXYZ_->convertImage(source, xyz.get());
        return inXYZ && scaleBlackPoint(xyz.get()) && fromXYZ_->convertImage(xyz.get(), destination);
    }
    // With the reference present, the direct world of a DCP source starts from XYZ, so the camera
    // image must be brought there first. Without it the world was requested from the source
    // itself, and the image goes in unchanged below.
    if (reference_ && dcp) {
        const ImagePtr xyz = xyzImage(source->width(), source->height());
        return xyz && dcp->convertImageToXYZ(source, xyz.get(), whiteBalance) &&
               world_->convertImage(xyz.get(), destination);
    }
    return world_->convertImage(source, destination);
}

bool tSRO_ColorMatch::convertQImage(const QImage& source, QImage& destination)
{
    // The source view reads from its own share of the pixels, so that source
    // and destination may be the same image.
    QImage input = source;
    // Both views are tagged RGB, so convertImage() refuses them unless both profiles are RGB. No
    // white balance is passed on.
    const ImagePtr from(tSRO_createImageFromQImage(input, kRGB));
    const ImagePtr to(tSRO_createImageFromQImage(destination, kRGB));
    return from && to && convertImage(from.get(), to.get());
}

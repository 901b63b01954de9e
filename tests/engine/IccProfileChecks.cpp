#include "IccProfileChecks.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QFile>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>

ModelOwner::ModelOwner()
{
    std::memset(&model, 0, sizeof model);
}

ModelOwner::~ModelOwner()
{
    FreeIccWriterTables(&model);
}

uint32_t be32(const QByteArray& bytes, size_t offset)
{
    if (offset + 4 > size_t(bytes.size()))
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t be16(const QByteArray& bytes, size_t offset)
{
    if (offset + 2 > size_t(bytes.size()))
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + offset;
    return uint16_t(p[0] << 8 | p[1]);
}

std::string fourCC(uint32_t s)
{
    return std::string{char(s >> 24), char(s >> 16), char(s >> 8), char(s)};
}

std::vector<TagEntry> tagTable(const QByteArray& profile)
{
    std::vector<TagEntry> tags;
    const uint32_t count = be32(profile, 128);
    for (uint32_t i = 0; i < count && 132 + 12 * (i + 1) <= uint32_t(profile.size()); ++i)
        tags.push_back({fourCC(be32(profile, 132 + 12 * i)), be32(profile, 136 + 12 * i), be32(profile, 140 + 12 * i)});
    return tags;
}

std::vector<std::string> tagOrder(const QByteArray& profile)
{
    std::vector<std::string> order;
    for (const TagEntry& t : tagTable(profile))
        order.push_back(t.signature);
    return order;
}

const TagEntry* findTag(const std::vector<TagEntry>& tags, const char* signature)
{
    for (const TagEntry& t : tags)
        if (t.signature == signature)
            return &t;
    return nullptr;
}

namespace {

using Handle = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

Handle openProfile(const QByteArray& profile)
{
    return Handle(cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size())), &cmsCloseProfile);
}

// The profile as a file in the folder, for the outside readers; empty when it cannot be written.
QString writtenInto(const QTemporaryDir& dir, const QByteArray& profile)
{
    const QString path = dir.path() + QStringLiteral("/profile.icc");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(profile) != profile.size())
        return QString();
    return path;
}

} // namespace

bool lcmsEvaluate(const QByteArray& profile, const double device[3], double pcs[3], bool* pcsIsLab)
{
    Handle in = openProfile(profile);
    if (!in)
        return false;
    const bool lab = cmsGetPCS(in.get()) == cmsSigLabData;
    if (pcsIsLab)
        *pcsIsLab = lab;
    const cmsColorSpaceSignature space = cmsGetColorSpace(in.get());
    const cmsUInt32Number inFormat = space == cmsSigGrayData ? TYPE_GRAY_DBL
        : space == cmsSigLabData                             ? TYPE_Lab_DBL
        : space == cmsSigCmykData                            ? TYPE_CMYK_DBL
                                                             : TYPE_RGB_DBL;
    Handle out(lab ? cmsCreateLab4Profile(nullptr) : cmsCreateXYZProfile(), &cmsCloseProfile);
    std::unique_ptr<void, decltype(&cmsDeleteTransform)> xf(
        cmsCreateTransform(in.get(), inFormat, out.get(), lab ? TYPE_Lab_DBL : TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                           cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE),
        &cmsDeleteTransform);
    if (!xf)
        return false;
    // lcms2 takes RGB and CMYK doubles as 0..1 and 0..100, Lab as it is.
    double input[4] = {device[0], device[1], device[2], 0};
    if (space == cmsSigCmykData)
        for (double& v : input)
            v *= 100.0;
    cmsDoTransform(xf.get(), input, pcs, 1);
    return true;
}

std::vector<std::array<double, 3>> lcmsLab(const QByteArray& profile, const std::vector<DeviceValue>& device,
                                           uint32_t intent)
{
    std::vector<std::array<double, 3>> lab;
    Handle in = openProfile(profile);
    if (!in)
        return lab;
    const cmsColorSpaceSignature space = cmsGetColorSpace(in.get());
    const bool cmyk = space == cmsSigCmykData;
    const cmsUInt32Number inFormat = cmyk ? TYPE_CMYK_DBL : space == cmsSigLabData ? TYPE_Lab_DBL : TYPE_RGB_DBL;
    Handle out(cmsCreateLab4Profile(nullptr), &cmsCloseProfile);
    std::unique_ptr<void, decltype(&cmsDeleteTransform)> xf(
        cmsCreateTransform(in.get(), inFormat, out.get(), TYPE_Lab_DBL, intent, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE),
        &cmsDeleteTransform);
    if (!xf)
        return lab;
    for (const DeviceValue& d : device) {
        // lcms2 takes RGB doubles as 0..1, CMYK as 0..100.
        DeviceValue input = d;
        if (cmyk)
            for (double& v : input)
                v *= 100.0;
        std::array<double, 3> value{};
        cmsDoTransform(xf.get(), input.data(), value.data(), 1);
        lab.push_back(value);
    }
    return lab;
}

testing::AssertionResult perceptualReadsAsColorimetric(const QByteArray& profile,
                                                       const std::vector<DeviceValue>& device, double tolerance)
{
    const auto perceptual = lcmsLab(profile, device, INTENT_PERCEPTUAL);
    const auto colorimetric = lcmsLab(profile, device, INTENT_RELATIVE_COLORIMETRIC);
    if (perceptual.size() != device.size() || colorimetric.size() != device.size())
        return testing::AssertionFailure() << "lcms2 does not read the profile";
    for (size_t i = 0; i < device.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            if (!(std::fabs(perceptual[i][c] - colorimetric[i][c]) <= tolerance))
                return testing::AssertionFailure()
                    << "device " << device[i][0] << " " << device[i][1] << " " << device[i][2] << " " << device[i][3]
                    << " reads L*a*b* " << perceptual[i][0] << " " << perceptual[i][1] << " " << perceptual[i][2]
                    << " perceptually, " << colorimetric[i][0] << " " << colorimetric[i][1] << " "
                    << colorimetric[i][2] << " colorimetrically";
    return testing::AssertionSuccess();
}

QByteArray lcmsProfileId(const QByteArray& profile)
{
    Handle h = openProfile(profile);
    if (!h || !cmsMD5computeID(h.get()))
        return QByteArray();
    cmsUInt8Number id[16];
    cmsGetHeaderProfileID(h.get(), id);
    return QByteArray(reinterpret_cast<const char*>(id), 16);
}

testing::AssertionResult iccdumpAccepts(const QString& iccdump, const QByteArray& profile)
{
    QTemporaryDir dir;
    const QString path = writtenInto(dir, profile);
    if (path.isEmpty())
        return testing::AssertionFailure() << "cannot write into " << dir.path().toStdString();
    const testsupport::ToolResult r = testsupport::runTool(iccdump, {QStringLiteral("-v"), QStringLiteral("3"), path});
    const QString all = r.out + r.err;
    if (!r.started || r.exitCode != 0 || all.contains(QLatin1String("rror")) || all.contains(QLatin1String("arning")))
        return testing::AssertionFailure() << r.transcript();
    return testing::AssertionSuccess();
}

QByteArray md5sumProfileId(const QByteArray& profile)
{
    QByteArray zeroed = profile;
    if (zeroed.size() < 128)
        return QByteArray();
    zeroed.replace(44, 4, QByteArray(4, '\0'));
    zeroed.replace(64, 4, QByteArray(4, '\0'));
    zeroed.replace(84, 16, QByteArray(16, '\0'));
    const QString md5sum = testsupport::findTool(QStringLiteral("md5sum"));
    if (md5sum.isEmpty())
        return QByteArray();
    const testsupport::ToolResult r = testsupport::runTool(md5sum, {}, 30000, zeroed);
    return QByteArray::fromHex(r.out.left(32).toLatin1());
}

namespace {

// The types version 4 gives the tags the writers may write.
const std::map<std::string, std::set<std::string>>& version4TypesOfTags()
{
    static const std::set<std::string> text = {"mluc"}, xyz = {"XYZ "}, curve = {"curv", "para"},
                                       a2b = {"mft1", "mft2", "mAB "}, b2a = {"mft1", "mft2", "mBA "};
    static const std::map<std::string, std::set<std::string>> types = {
        {"desc", text}, {"cprt", text}, {"dmnd", text}, {"dmdd", text}, {"vued", text},
        {"targ", {"text"}}, {"wtpt", xyz}, {"bkpt", xyz}, {"lumi", xyz}, {"rXYZ", xyz},
        {"gXYZ", xyz}, {"bXYZ", xyz}, {"rTRC", curve}, {"gTRC", curve}, {"bTRC", curve},
        {"kTRC", curve}, {"A2B0", a2b}, {"A2B1", a2b}, {"A2B2", a2b}, {"B2A0", b2a},
        {"B2A1", b2a}, {"B2A2", b2a}, {"gamt", b2a}, {"chad", {"sf32"}}, {"calt", {"dtim"}},
        {"tech", {"sig "}}, {"meas", {"meas"}}, {"view", {"view"}}, {"chrm", {"chrm"}},
    };
    return types;
}

// Tags and types only version 2 has.
const std::set<std::string> kVersion2Tags = {"crdi", "devs", "ps2s", "ps2i", "psd0", "psd1",
                                             "psd2", "psd3", "scrd", "scrn", "bfd "};
const std::set<std::string> kVersion2Types = {"desc", "crdi", "devs", "scrn", "bfd ", "ncol"};

testing::AssertionResult version4TagTable(const QByteArray& profile)
{
    if (be32(profile, 8) >> 24 != 4)
        return testing::AssertionFailure() << "not a version-4 profile";
    std::ostringstream faults;
    for (const TagEntry& tag : tagTable(profile)) {
        if (uint64_t(tag.offset) + 8 > uint64_t(profile.size())) {
            faults << " '" << tag.signature << "' lies outside the profile;";
            continue;
        }
        if (tag.offset % 4 != 0)
            faults << " '" << tag.signature << "' starts at " << tag.offset << ", not on a multiple of 4;";
        const std::string type = fourCC(be32(profile, tag.offset));
        const auto known = version4TypesOfTags().find(tag.signature);
        if (kVersion2Tags.count(tag.signature))
            faults << " '" << tag.signature << "' is a tag only version 2 has;";
        else if (known != version4TypesOfTags().end() ? !known->second.count(type) : kVersion2Types.count(type) != 0)
            faults << " '" << tag.signature << "' has type '" << type << "';";
    }
    if (!faults.str().empty())
        return testing::AssertionFailure() << "version-4 tag table:" << faults.str();
    return testing::AssertionSuccess();
}

void collectLcmsMessage(cmsContext context, cmsUInt32Number code, const char* text)
{
    auto* messages = static_cast<std::vector<std::pair<cmsUInt32Number, std::string>>*>(cmsGetContextUserData(context));
    messages->emplace_back(code, text ? text : "");
}

testing::AssertionResult lcmsReadsEveryTag(const QByteArray& profile)
{
    std::vector<std::pair<cmsUInt32Number, std::string>> messages;
    std::unique_ptr<_cmsContext_struct, decltype(&cmsDeleteContext)> context(cmsCreateContext(nullptr, &messages),
                                                                            &cmsDeleteContext);
    cmsSetLogErrorHandlerTHR(context.get(), collectLcmsMessage);
    Handle h(cmsOpenProfileFromMemTHR(context.get(), profile.constData(), cmsUInt32Number(profile.size())),
             &cmsCloseProfile);
    if (!h)
        return testing::AssertionFailure() << "lcms2 does not open the profile";
    std::ostringstream faults;
    for (const TagEntry& tag : tagTable(profile)) {
        const auto signature = cmsTagSignature(be32(QByteArray::fromStdString(tag.signature), 0));
        // Raw first: once read as its type, lcms2 gives the size it would write.
        if (cmsReadRawTag(h.get(), signature, nullptr, 0) != tag.size)
            faults << " '" << tag.signature << "' not read raw at its size " << tag.size << ";";
        messages.clear();
        if (cmsReadTag(h.get(), signature))
            continue;
        // A private tag lcms2 does not know is no fault of the file.
        if (messages.size() == 1 && messages[0].first == cmsERROR_UNKNOWN_EXTENSION)
            continue;
        faults << " '" << tag.signature << "' not read:";
        for (const auto& m : messages)
            faults << " " << m.second;
        faults << ";";
    }
    if (!faults.str().empty())
        return testing::AssertionFailure() << "lcms2:" << faults.str();
    return testing::AssertionSuccess();
}

} // namespace

testing::AssertionResult readsAsVersion4(const QByteArray& profile, const QString& exiftool)
{
    if (testing::AssertionResult types = version4TagTable(profile); !types)
        return types;
    if (testing::AssertionResult lcms = lcmsReadsEveryTag(profile); !lcms)
        return lcms;
    QTemporaryDir dir;
    const QString path = writtenInto(dir, profile);
    if (path.isEmpty())
        return testing::AssertionFailure() << "cannot write into " << dir.path().toStdString();
    return testsupport::exiftoolAccepts(exiftool, path);
}

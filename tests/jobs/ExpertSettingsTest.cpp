// Expert settings: decoders, the rules that tie settings together, locks,
// shared items, and the job-file and page forms.
#include "jobs/k4_ColorEditRulesIF.h"
#include "jobs/k4_jobExpertSettings.h"

#include <QDomDocument>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kDelta = QString(QChar(0x0394));
QString dE(const char* s) { return kDelta + QLatin1String("E ") + QLatin1String(s); }

ExpertSettingItem* itemOf(const k4_jobExpertSettings& settings, const QString& key)
{
    for (const auto& item : settings.items())
        if (item->key == key)
            return item.get();
    return nullptr;
}

void setStored(k4_jobExpertSettings& settings, const char* key, const QString& text)
{
    ExpertSettingItem* item = itemOf(settings, QLatin1String(key));
    ASSERT_NE(item, nullptr) << key;
    item->value = text;
}

QDomElement parse(QDomDocument& doc, const QString& xml)
{
    EXPECT_TRUE(doc.setContent(xml)) << xml.toStdString();
    return doc.documentElement();
}

} // namespace

TEST(ExpertSettings, DefaultsInKeyOrder)
{
    k4_jobExpertSettings s;
    QStringList keys;
    for (const auto& item : s.items())
        keys << item->key;
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys, sorted);
    EXPECT_EQ(keys.size(), 12);
    EXPECT_EQ(s.profileOptimization(), dE("2000"));
    EXPECT_EQ(s.illuminantICC(), QStringLiteral("CIE_D50"));
    EXPECT_TRUE(itemOf(s, QStringLiteral("ExpertShading"))->lockFixed);
    EXPECT_TRUE(itemOf(s, QStringLiteral("ExpertIlluminantCamera"))->locked);
    // Settings without an item.
    EXPECT_EQ(s.batchMode(), QString());
    EXPECT_EQ(s.exposureOffsetValue(), 0.0);
    EXPECT_EQ(s.grayWeightCode(), 0);
    EXPECT_TRUE(s.isConnectionSpaceXYZ());
    EXPECT_FALSE(s.stateFlag());
}

TEST(ExpertSettings, DecodersByTable)
{
    struct Case {
        const char* key;
        QString text;
        std::function<double(const k4_jobExpertSettings&)> decode;
        double expected;
    };
    auto camera = [](const k4_jobExpertSettings& s) { return double(s.cameraProfileTypeCode()); };
    auto c1 = [](const k4_jobExpertSettings& s) { return double(s.c1ProfileTypeCode()); };
    auto icc = [](const k4_jobExpertSettings& s) { return double(s.iccProfileTypeCode()); };
    auto optimization = [](const k4_jobExpertSettings& s) { return double(s.optimizationCode()); };
    auto qc = [](const k4_jobExpertSettings& s) { return double(s.qualityControlCode()); };
    auto illuminant = [](const k4_jobExpertSettings& s) { return double(s.iccIlluminantCode()); };
    auto observer = [](const k4_jobExpertSettings& s) { return double(s.observerCode()); };
    auto cameraIlluminant = [](const k4_jobExpertSettings& s) { return double(s.illuminantCameraVal()); };
    auto whitePoint = [](const k4_jobExpertSettings& s) { return double(s.isAutoExposure()); };
    auto gray = [](const k4_jobExpertSettings& s) { return double(s.isGrayCorrectionOn()); };
    const Case cases[] = {
        {"ExpertProfileTypeCamera", "Repro+", camera, 4},
        {"ExpertProfileTypeCamera", "Grayscale", camera, 11},
        {"ExpertProfileTypeCamera", "Scanner", camera, 0},
        {"ExpertProfileTypeC1", "Photography", c1, 2},
        {"ExpertProfileTypeC1", "Photography (match Generic)", c1, 10},
        {"ExpertProfileTypeC1", "Art Repro / Archival", c1, 0},
        {"ExpertProfileTypeC1", "photography", c1, 7},
        {"ExpertProfileTypeICC", "Scanner", icc, 3},
        {"ExpertProfileTypeICC", "Repro+", icc, 0},
        {"ExpertProfileOptimization", dE("2000L"), optimization, 3},
        {"ExpertProfileOptimization", dE("76"), optimization, 0},
        {"ExpertProfileOptimization", dE("94"), optimization, 1},
        // U+2206 INCREMENT looks the same but is not a known text.
        {"ExpertProfileOptimization", QString(QChar(0x2206)) + QLatin1String("E 76"), optimization, 2},
        {"ExpertQualityControl", "FADGI", qc, 9},
        {"ExpertQualityControl", "custom", qc, 10},
        {"ExpertQualityControl", "ISO/TS 19264 Level C", qc, 5},
        {"ExpertQualityControl", "Metamorfoze Extra Light", qc, 6},
        {"ExpertIlluminantICC", "D50", illuminant, 1},
        {"ExpertIlluminantICC", "CIE_D50", illuminant, 1},
        {"ExpertIlluminantICC", "CIE_F1", illuminant, 4},
        {"ExpertIlluminantICC", "CIE_F12", illuminant, 15},
        {"ExpertIlluminantICC", "CIE_E", illuminant, 16},
        {"ExpertIlluminantICC", "D65", illuminant, 0},
        {"ExpertObserver", "10-Degree", observer, 1},
        {"ExpertObserver", "10-degree", observer, 0},
        {"ExpertIlluminantCamera", "D65 + Std. Illuminant A", cameraIlluminant, 1},
        {"ExpertWhitePoint", "Auto Exposure", whitePoint, 1},
        {"ExpertWhitePoint", "None", whitePoint, 0},
        {"ExpertGrayCorrection", "on", gray, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text.toStdString());
        k4_jobExpertSettings s;
        setStored(s, c.key, c.text);
        EXPECT_EQ(c.decode(s), c.expected);
    }
    k4_jobExpertSettings s;
    EXPECT_EQ(s.qualityControlCode(QStringLiteral("Custom")), 10);
    EXPECT_EQ(s.optimizationCode(dE("94")), 1);
    EXPECT_EQ(s.optimizationCode(), 2); // the default "ΔE 2000"
    setStored(s, "ExpertProfileTypeC1", QStringLiteral("anything"));
    EXPECT_TRUE(s.isC1Type7or8());
    EXPECT_FALSE(s.isC1Type6or8or9());
}

TEST(ExpertSettings, TemporaryValueIsEffectiveUntilCleared)
{
    k4_jobExpertSettings s;
    s.applyChange(QStringLiteral("grayCorrection"), QStringLiteral("Off"), true);
    EXPECT_FALSE(s.isGrayCorrectionOn());
    EXPECT_EQ(itemOf(s, QStringLiteral("ExpertGrayCorrection"))->value, QStringLiteral("On"));
    s.clearTemporaryValues();
    EXPECT_TRUE(s.isGrayCorrectionOn());
}

TEST(ExpertSettings, ChangeRules)
{
    struct Expect {
        const char* key;
        QString value;
        bool fixed;
    };
    struct Step {
        const char* uiKey;
        QString text;
        bool temporary;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Expect> expected;
    };
    const std::vector<Case> cases = {
        {"Metamorfoze Full imposes dE76", {{"qualityControl", "Metamorfoze Full", false}},
         {{"ExpertProfileOptimization", dE("76"), true}}},
        {"Metamorfoze V2 imposes dE2000L", {{"qualityControl", "Metamorfoze V2 Full", false}},
         {{"ExpertProfileOptimization", dE("2000L"), true}}},
        {"Custom frees and keeps the value",
         {{"qualityControl", "Metamorfoze V2 Full", false}, {"qualityControl", "Custom", false}},
         {{"ExpertProfileOptimization", dE("2000L"), false}}},
        {"match Generic fixes white point, gray freed again by the type rule",
         {{"profileTypeC1", "Photography (match Generic)", false}},
         {{"ExpertWhitePoint", "Auto Exposure", true}, {"ExpertGrayCorrection", "On", false},
          {"ExpertPrimCorrection", "On", false}}},
        {"leaving match Generic frees the white point",
         {{"profileTypeC1", "Photography (match Generic)", false}, {"profileTypeC1", "Photography", false}},
         {{"ExpertWhitePoint", "None", false}}},
        {"temporary Grayscale stores Off in the primaries",
         {{"profileTypeCamera", "Grayscale", true}},
         {{"ExpertPrimCorrection", "Off", true}, {"ExpertProfileTypeCamera", "Art Repro / Archival", false}}},
        {"Scanner fixes both corrections On",
         {{"primCorrection", "Off", false}, {"profileTypeICC", "Scanner", false}},
         {{"ExpertPrimCorrection", "On", true}, {"ExpertGrayCorrection", "On", true}}},
        {"leaving Scanner frees both", {{"profileTypeICC", "Scanner", false}, {"profileTypeICC", "Photography", false}},
         {{"ExpertPrimCorrection", "On", false}, {"ExpertGrayCorrection", "On", false}}},
        // While the temporary Scanner is in force, this job may not free its corrections.
        {"a stored change under a temporary Scanner keeps them fixed",
         {{"profileTypeICC", "Scanner", true}, {"profileTypeICC", "Photography", false}},
         {{"ExpertPrimCorrection", "On", true}, {"ExpertGrayCorrection", "On", true}}},
        {"unknown UI key changes nothing", {{"noSuchKey", "x", false}},
         {{"ExpertProfileOptimization", dE("2000"), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        k4_jobExpertSettings s;
        for (const Step& step : c.steps)
            s.applyChange(QLatin1String(step.uiKey), step.text, step.temporary);
        for (const Expect& e : c.expected) {
            SCOPED_TRACE(e.key);
            const ExpertSettingItem* item = s.item(QLatin1String(e.key));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->value, e.value);
            EXPECT_EQ(item->valueFixed, e.fixed);
        }
    }
}

namespace {
struct FakeRules : k4_ColorEditRulesIF {
    bool correction = true;
    bool edit = true;
    mutable QStringList asked;
    bool isColorCorrectionAllowed(const QString& key) const override
    {
        asked << key;
        return correction;
    }
    bool isColorEditAllowed() const override { return edit; }
};
} // namespace

TEST(ExpertSettings, InstalledRulesDecideWhatIsFreed)
{
    FakeRules rules;
    rules.correction = false;
    k4_jobExpertSettings s;
    s.setColorEditRules(&rules);
    s.applyChange(QStringLiteral("profileTypeCamera"), QStringLiteral("Grayscale"), false);
    s.applyChange(QStringLiteral("profileTypeCamera"), QStringLiteral("Photography"), false);
    EXPECT_TRUE(s.item(QStringLiteral("ExpertPrimCorrection"))->valueFixed);
    EXPECT_TRUE(rules.asked.contains(QStringLiteral("profileTypeCamera")));

    rules.edit = false;
    QDomDocument doc;
    s.readFromXml(parse(doc, QStringLiteral("<ExpertSettings/>")));
    EXPECT_EQ(s.primCorrection(), QStringLiteral("On"));
    EXPECT_TRUE(s.item(QStringLiteral("ExpertGrayCorrection"))->valueFixed);
}

TEST(ExpertSettings, ReadRules)
{
    struct Case {
        const char* name;
        QString body;
        const char* key;
        QString value;
        bool fixed;
    };
    const Case cases[] = {
        {"lost delta repaired", "<ExpertProfileOptimization>?E 2000</ExpertProfileOptimization>",
         "ExpertProfileOptimization", dE("2000"), false},
        {"Metamorfoze Light imposes dE76", "<ExpertQualityControl>Metamorfoze Light</ExpertQualityControl>",
         "ExpertProfileOptimization", dE("76"), true},
        {"FADGI imposes dE2000L", "<ExpertQualityControl>FADGI</ExpertQualityControl>", "ExpertProfileOptimization",
         dE("2000L"), true},
        {"match Generic fixes auto exposure",
         "<ExpertProfileTypeC1>Photography (match Generic)</ExpertProfileTypeC1>", "ExpertWhitePoint",
         "Auto Exposure", true},
        {"camera Grayscale", "<ExpertProfileTypeCamera>Grayscale</ExpertProfileTypeCamera>", "ExpertPrimCorrection",
         "Off", true},
        {"C1 Grayscale", "<ExpertProfileTypeC1>Grayscale</ExpertProfileTypeC1>", "ExpertPrimCorrection", "Off", true},
        // This job's own ICC type decides, whatever job is current elsewhere.
        {"Scanner job keeps its corrections",
         "<ExpertProfileTypeICC>Scanner</ExpertProfileTypeICC><ExpertGrayCorrection>Off</ExpertGrayCorrection>",
         "ExpertGrayCorrection", "On", true},
        {"Photography job keeps what it says",
         "<ExpertProfileTypeICC>Photography</ExpertProfileTypeICC><ExpertGrayCorrection>Off</ExpertGrayCorrection>",
         "ExpertGrayCorrection", "Off", false},
        {"an element given twice is not read",
         "<ExpertObserver>10-Degree</ExpertObserver><x><ExpertObserver>10-Degree</ExpertObserver></x>",
         "ExpertObserver", "2-Degree", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        k4_jobExpertSettings s;
        QDomDocument doc;
        s.readFromXml(parse(doc, QLatin1String("<ExpertSettings>") + c.body + QLatin1String("</ExpertSettings>")));
        const ExpertSettingItem* item = s.item(QLatin1String(c.key));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->value, c.value);
        EXPECT_EQ(item->valueFixed, c.fixed);
    }
}

TEST(ExpertSettings, LockQueries)
{
    k4_jobExpertSettings s;
    EXPECT_TRUE(s.isExpertModeLocked(true, true, true, false));
    EXPECT_FALSE(s.isExpertModeLocked(false, true, true, false)); // the camera profile type is unlocked
    EXPECT_FALSE(s.isAllLocked());

    s.setItemLocked(QStringLiteral("shading"), false); // lock fixed
    EXPECT_TRUE(s.item(QStringLiteral("ExpertShading"))->locked);

    for (const auto& item : s.items())
        if (item->scope == QLatin1String("itemAll") && item->key != QLatin1String("ExpertObserver")
            && item->key != QLatin1String("ExpertIlluminantICC"))
            s.setItemLocked(item->uiKey, true);
    // The observer and the ICC illuminant matter only with spectral data.
    EXPECT_FALSE(s.isAllLocked());
    EXPECT_TRUE(s.isExpertModeLocked(true, true, false, false) == false); // ICC profile type unlocked
    s.setItemLocked(QStringLiteral("profileTypeICC"), true);
    EXPECT_TRUE(s.isExpertModeLocked(true, true, false, false));
    EXPECT_FALSE(s.isExpertModeLocked(true, true, false, true));
    EXPECT_FALSE(s.isCameraLocked());
}

TEST(ExpertSettings, AssignmentSharesItemsAndDeepCopyDoesNot)
{
    k4_jobExpertSettings scratch;
    k4_jobExpertSettings job;
    job = scratch;
    scratch.applyChange(QStringLiteral("observer"), QStringLiteral("10-Degree"), false);
    EXPECT_EQ(job.observerCode(), 1);

    k4_jobExpertSettings copy = scratch.deepCopy();
    scratch.applyChange(QStringLiteral("observer"), QStringLiteral("2-Degree"), false);
    EXPECT_EQ(copy.observerCode(), 1);

    // Defaults replace this object's items only; the other holder keeps them.
    scratch.setDefaults();
    scratch.applyChange(QStringLiteral("observer"), QStringLiteral("10-Degree"), false);
    job.applyChange(QStringLiteral("observer"), QStringLiteral("2-Degree"), false);
    EXPECT_EQ(scratch.observerCode(), 1);
}

TEST(ExpertSettings, JobXmlRoundTrip)
{
    k4_jobExpertSettings s;
    s.applyChange(QStringLiteral("observer"), QStringLiteral("10-Degree"), false);
    s.applyChange(QStringLiteral("ICCIlluminant"), QStringLiteral("CIE_D65"), true);
    s.setItemLocked(QStringLiteral("whitePoint"), true);

    const QString stored = s.toJobXml(true);
    EXPECT_TRUE(stored.contains(QStringLiteral("\t\t<ExpertShading locked='true'>Off</ExpertShading>\n")));
    EXPECT_TRUE(stored.contains(QStringLiteral("<ExpertIlluminantICC>CIE_D50<")));
    EXPECT_TRUE(s.toJobXml(false).contains(QStringLiteral("<ExpertIlluminantICC>CIE_D65<")));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("\t<ExpertSettings>\n")));
    EXPECT_TRUE(stored.endsWith(QStringLiteral("\t</ExpertSettings>\n")));

    k4_jobExpertSettings read;
    read.setItemLocked(QStringLiteral("observer"), true); // no attribute in the file: unlocked again
    QDomDocument doc;
    read.readFromXml(parse(doc, s.toJobXml(false)));
    EXPECT_EQ(read.toJobXml(true), s.toJobXml(false));
    EXPECT_FALSE(read.item(QStringLiteral("ExpertObserver"))->locked);
    EXPECT_TRUE(read.item(QStringLiteral("ExpertWhitePoint"))->locked);
}

TEST(ExpertSettings, UiXmlByKind)
{
    k4_jobExpertSettings s;
    const QString all = s.toUiXml(false, true, QString());
    const QString dcp = s.toUiXml(false, true, QStringLiteral("DCP"));
    EXPECT_EQ(all.count(QStringLiteral("<name>shading</name>")), 3);
    EXPECT_EQ(dcp.count(QStringLiteral("<name>shading</name>")), 1);
    EXPECT_EQ(dcp.count(QStringLiteral("<itemC1>")), 0);
    EXPECT_TRUE(dcp.contains(QStringLiteral(
        "<itemCamera><name>shading</name><value>Off</value><locked>true</locked><lockFixed>true</lockFixed>"
        "<valueFixed>false</valueFixed></itemCamera>")));
    // Equal indexes keep key order ("...C1" < "...Camera" in code units).
    const int camera = all.indexOf(QStringLiteral("profileTypeCamera"));
    const int c1 = all.indexOf(QStringLiteral("profileTypeC1"));
    const int icc = all.indexOf(QStringLiteral("profileTypeICC"));
    EXPECT_LT(c1, camera);
    EXPECT_LT(camera, icc);
    EXPECT_LT(icc, all.indexOf(QStringLiteral("profileOptimization")));

    const QString trimmed = s.toUiXml(true, false, QStringLiteral("ICC"));
    EXPECT_FALSE(trimmed.contains(QStringLiteral("shading")));
    EXPECT_FALSE(trimmed.contains(QStringLiteral("observer")));
    EXPECT_FALSE(trimmed.contains(QStringLiteral("ICCIlluminant")));
    EXPECT_TRUE(trimmed.startsWith(QStringLiteral("<expertSettings>\n")));
    EXPECT_TRUE(trimmed.endsWith(QStringLiteral("</expertSettings>\n")));
}

#include "jobs/k4_jobExpertSettings.h"

#include "jobs/JobXmlText.h"
#include "jobs/k4_ColorEditRulesIF.h"

#include <QDomElement>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Item keys and the texts the rules compare with. The optimisation texts
// carry U+0394 GREEK CAPITAL LETTER DELTA; look-alikes (U+2206) are unknown.
const QString kProfileTypeCamera = QStringLiteral("ExpertProfileTypeCamera");
const QString kProfileTypeC1 = QStringLiteral("ExpertProfileTypeC1");
const QString kProfileTypeICC = QStringLiteral("ExpertProfileTypeICC");
const QString kProfileOptimization = QStringLiteral("ExpertProfileOptimization");
const QString kIlluminantICC = QStringLiteral("ExpertIlluminantICC");
const QString kObserver = QStringLiteral("ExpertObserver");
const QString kQualityControl = QStringLiteral("ExpertQualityControl");
const QString kWhitePoint = QStringLiteral("ExpertWhitePoint");
const QString kIlluminantCamera = QStringLiteral("ExpertIlluminantCamera");
const QString kGrayCorrection = QStringLiteral("ExpertGrayCorrection");
const QString kPrimCorrection = QStringLiteral("ExpertPrimCorrection");
const QString kShading = QStringLiteral("ExpertShading");
const QString kBatchMode = QStringLiteral("ExpertBatchMode");
const QString kExposureOffset = QStringLiteral("ExpertExposureOffset");
const QString kConnectionSpace = QStringLiteral("ExpertConnectionSpace");
const QString kGrayWeight = QStringLiteral("ExpertGrayWeight");

const QChar kDelta(0x0394);
QString deltaE(const char* suffix) { return QString(kDelta) + QLatin1String("E ") + QLatin1String(suffix); }

const QString kOn = QStringLiteral("On");
const QString kOff = QStringLiteral("Off");
const QString kScanner = QStringLiteral("Scanner");
const QString kGrayscale = QStringLiteral("Grayscale");
const QString kCustom = QStringLiteral("Custom");
const QString kMatchGeneric = QStringLiteral("Photography (match Generic)");
const QString kAutoExposure = QStringLiteral("Auto Exposure");

struct DefaultItem {
    int index;
    const char* key;
    const char* uiKey;
    const char* scope;
    const char* value; // UTF-8
    bool locked;
    bool lockFixed;
};

const DefaultItem kDefaults[] = {
    {0, "ExpertProfileTypeCamera", "profileTypeCamera", "itemCamera", "Art Repro / Archival", false, false},
    {0, "ExpertProfileTypeC1", "profileTypeC1", "itemC1", "Art Repro / Archival", false, false},
    {0, "ExpertProfileTypeICC", "profileTypeICC", "itemIcc", "Art Repro / Archival", false, false},
    {1, "ExpertProfileOptimization", "profileOptimization", "itemAll", "\xCE\x94" "E 2000", false, false},
    {2, "ExpertIlluminantICC", "ICCIlluminant", "itemAll", "CIE_D50", false, false},
    {3, "ExpertObserver", "observer", "itemAll", "2-Degree", false, false},
    {4, "ExpertQualityControl", "qualityControl", "itemAll", "Custom", false, false},
    {5, "ExpertWhitePoint", "whitePoint", "itemAll", "None", false, false},
    {6, "ExpertIlluminantCamera", "cameraIlluminant", "itemCamera", "As Shot", true, true},
    {7, "ExpertGrayCorrection", "grayCorrection", "itemAll", "On", false, false},
    {8, "ExpertPrimCorrection", "primCorrection", "itemAll", "On", false, false},
    {9, "ExpertShading", "shading", "itemAll", "Off", true, true},
};

// One decoder: exact, case-sensitive texts and their codes, then a fallback.
template <typename T>
using CodeTable = std::vector<std::pair<QString, T>>;

template <typename T>
T decode(const QString& text, const CodeTable<T>& table, T fallback)
{
    for (const auto& entry : table)
        if (entry.first == text)
            return entry.second;
    return fallback;
}

const CodeTable<int>& cameraProfileTypes()
{
    static const CodeTable<int> t = {{QStringLiteral("Art Repro / Archival"), 0},
                                     {QStringLiteral("Repro+"), 4},
                                     {QStringLiteral("Photography"), 1},
                                     {kGrayscale, 11}};
    return t;
}

const CodeTable<int>& c1ProfileTypes()
{
    static const CodeTable<int> t = {{QStringLiteral("Art Repro / Archival"), 0},
                                     {QStringLiteral("Photography"), 2},
                                     {kMatchGeneric, 10},
                                     {kGrayscale, 11}};
    return t;
}

const CodeTable<int>& iccProfileTypes()
{
    static const CodeTable<int> t = {{QStringLiteral("Art Repro / Archival"), 0},
                                     {QStringLiteral("Photography"), 1},
                                     {kScanner, 3},
                                     {kGrayscale, 11}};
    return t;
}

const CodeTable<int>& optimizations()
{
    static const CodeTable<int> t = {{deltaE("76"), 0}, {deltaE("94"), 1}, {deltaE("2000"), 2}, {deltaE("2000L"), 3}};
    return t;
}

const CodeTable<int>& qualityControls()
{
    static const CodeTable<int> t = {{QStringLiteral("Metamorfoze V2 Extra Light"), 0},
                                     {QStringLiteral("Metamorfoze V2 Light"), 1},
                                     {QStringLiteral("Metamorfoze V2 Full"), 2},
                                     {QStringLiteral("ISO/TS 19264 Level A"), 3},
                                     {QStringLiteral("ISO/TS 19264 Level B"), 4},
                                     {QStringLiteral("ISO/TS 19264 Level C"), 5},
                                     {QStringLiteral("Metamorfoze Extra Light"), 6},
                                     {QStringLiteral("Metamorfoze Light"), 7},
                                     {QStringLiteral("Metamorfoze Full"), 8},
                                     {QStringLiteral("FADGI"), 9}};
    return t;
}

const CodeTable<int>& iccIlluminants()
{
    static const CodeTable<int> t = [] {
        CodeTable<int> table = {{QStringLiteral("D50"), 1},     {QStringLiteral("CIE_A"), 2},
                                {QStringLiteral("CIE_B"), 19},  {QStringLiteral("CIE_C"), 20},
                                {QStringLiteral("CIE_D50"), 1}, {QStringLiteral("CIE_D55"), 17},
                                {QStringLiteral("CIE_D65"), 3}, {QStringLiteral("CIE_D75"), 18},
                                {QStringLiteral("CIE_E"), 16}};
        for (int f = 1; f <= 12; ++f) // CIE_F1 .. CIE_F12 are codes 4 .. 15
            table.emplace_back(QStringLiteral("CIE_F%1").arg(f), 3 + f);
        return table;
    }();
    return t;
}

const CodeTable<int>& cameraIlluminants()
{
    static const CodeTable<int> t = {{QStringLiteral("As Shot"), 0}, {QStringLiteral("D65 + Std. Illuminant A"), 1}};
    return t;
}

const CodeTable<int>& observers()
{
    static const CodeTable<int> t = {{QStringLiteral("2-Degree"), 0}, {QStringLiteral("10-Degree"), 1}};
    return t;
}

const CodeTable<double>& exposureOffsets()
{
    static const CodeTable<double> t = {{QStringLiteral("None"), 0.0}, {QStringLiteral("0.5"), 0.5},
                                        {QStringLiteral("1"), 1.0},    {QStringLiteral("1.5"), 1.5},
                                        {QStringLiteral("2"), 2.0},    {QStringLiteral("Auto"), -1.0}};
    return t;
}

const CodeTable<int>& grayWeights()
{
    static const CodeTable<int> t = {{QStringLiteral("Auto"), 0}, {QStringLiteral("More"), 1},
                                     {QStringLiteral("Much More"), 2}};
    return t;
}

const char* boolText(bool b) { return b ? "true" : "false"; }

} // namespace

k4_jobExpertSettings::k4_jobExpertSettings()
{
    setDefaults();
}

k4_jobExpertSettings k4_jobExpertSettings::deepCopy() const
{
    k4_jobExpertSettings copy(*this);
    for (auto it = copy.items_.begin(); it != copy.items_.end(); ++it)
        it.value() = std::make_shared<ExpertSettingItem>(*it.value());
    return copy;
}

void k4_jobExpertSettings::setDefaults()
{
    items_.clear();
    for (const DefaultItem& d : kDefaults) {
        auto item = std::make_shared<ExpertSettingItem>();
        item->index = d.index;
        item->key = QLatin1String(d.key);
        item->uiKey = QLatin1String(d.uiKey);
        item->scope = QLatin1String(d.scope);
        item->value = QString::fromUtf8(d.value);
        item->locked = d.locked;
        item->lockFixed = d.lockFixed;
        items_.insert(item->key, item);
    }
}

ExpertSettingItem* k4_jobExpertSettings::find(const QString& key) const
{
    const auto it = items_.constFind(key);
    return it == items_.constEnd() ? nullptr : it.value().get();
}

ExpertSettingItem* k4_jobExpertSettings::findByUiKey(const QString& uiKey) const
{
    for (const ItemPtr& item : items_)
        if (item->uiKey == uiKey)
            return item.get();
    return nullptr;
}

const ExpertSettingItem* k4_jobExpertSettings::item(const QString& key) const
{
    return find(key);
}

QString k4_jobExpertSettings::value(const QString& key) const
{
    const ExpertSettingItem* item = find(key);
    return item ? item->effectiveValue() : QString();
}

void k4_jobExpertSettings::imposeValue(const QString& key, const QString& text)
{
    if (ExpertSettingItem* item = find(key)) {
        item->value = text;
        item->valueFixed = true;
    }
}

void k4_jobExpertSettings::setValueFixed(const QString& key, bool fixed)
{
    if (ExpertSettingItem* item = find(key))
        item->valueFixed = fixed;
}

// A scanner profile keeps its corrections: with no answer installed, this
// job's own ICC profile type decides, never another job's.
bool k4_jobExpertSettings::colorCorrectionAllowed(const QString& uiKey) const
{
    if (rules_)
        return rules_->isColorCorrectionAllowed(uiKey);
    return !(uiKey == QLatin1String("profileTypeICC") && profileTypeICC() == kScanner);
}

bool k4_jobExpertSettings::colorEditAllowed() const
{
    if (rules_)
        return rules_->isColorEditAllowed();
    return profileTypeICC() != kScanner;
}

void k4_jobExpertSettings::applyChange(const QString& uiKey, const QString& text, bool temporary)
{
    ExpertSettingItem* changed = findByUiKey(uiKey);
    if (!changed)
        return;
    (temporary ? changed->temporaryValue : changed->value) = text;

    if (uiKey == QLatin1String("profileTypeICC"))
        setValueFixed(kConnectionSpace, text == kScanner);

    if (uiKey == QLatin1String("qualityControl")) {
        if (text.contains(QLatin1String("Metamorfoze")) && !text.contains(QLatin1String("Metamorfoze V2")))
            imposeValue(kProfileOptimization, deltaE("76"));
        else if (text != kCustom)
            imposeValue(kProfileOptimization, deltaE("2000L"));
        else
            setValueFixed(kProfileOptimization, false);
    }

    if (uiKey == QLatin1String("profileTypeC1")) {
        if (text == kMatchGeneric) {
            imposeValue(kWhitePoint, kAutoExposure);
            imposeValue(kGrayCorrection, kOn);
        } else {
            if (colorCorrectionAllowed(uiKey))
                setValueFixed(kGrayCorrection, false);
            if (ExpertSettingItem* whitePoint = find(kWhitePoint)) {
                whitePoint->value = QStringLiteral("None");
                whitePoint->valueFixed = false;
            }
        }
    }

    if (uiKey == QLatin1String("profileTypeC1") || uiKey == QLatin1String("profileTypeICC")
        || uiKey == QLatin1String("profileTypeCamera")) {
        if (text == kGrayscale) {
            imposeValue(kPrimCorrection, kOff);
        } else if (text == kScanner) {
            imposeValue(kPrimCorrection, kOn);
            imposeValue(kGrayCorrection, kOn);
        } else {
            if (colorCorrectionAllowed(uiKey))
                setValueFixed(kPrimCorrection, false);
            if (colorCorrectionAllowed(uiKey))
                setValueFixed(kGrayCorrection, false);
        }
    }
}

void k4_jobExpertSettings::applyReadRules()
{
    if (ExpertSettingItem* optimization = find(kProfileOptimization)) {
        // Older files lost the delta of "ΔE ..." to a question mark.
        const QString text = optimization->effectiveValue();
        if (text.startsWith(QLatin1Char('?')))
            optimization->value = QString(kDelta) + text.mid(1);
    }
    if (profileTypeICC() == kScanner)
        setValueFixed(kConnectionSpace, true);

    const QString qc = qualityControl();
    if (qc == QLatin1String("Metamorfoze Extra Light") || qc == QLatin1String("Metamorfoze Light")
        || qc == QLatin1String("Metamorfoze Full"))
        imposeValue(kProfileOptimization, deltaE("76"));
    else if (find(kQualityControl) && qc != kCustom)
        imposeValue(kProfileOptimization, deltaE("2000L"));

    if (profileTypeC1() == kMatchGeneric)
        imposeValue(kWhitePoint, kAutoExposure);
    if (profileTypeCamera() == kGrayscale)
        imposeValue(kPrimCorrection, kOff);
    if (!colorEditAllowed()) {
        imposeValue(kPrimCorrection, kOn);
        imposeValue(kGrayCorrection, kOn);
    }
    if (profileTypeC1() == kGrayscale)
        imposeValue(kPrimCorrection, kOff);
    if (profileTypeICC() == kGrayscale)
        imposeValue(kPrimCorrection, kOff);
}

void k4_jobExpertSettings::clearTemporaryValues()
{
    for (const ItemPtr& item : items_)
        item->temporaryValue.clear();
}

void k4_jobExpertSettings::setItemLocked(const QString& uiKey, bool locked)
{
    ExpertSettingItem* item = findByUiKey(uiKey);
    if (item && !item->lockFixed)
        item->locked = locked;
}

bool k4_jobExpertSettings::anyUnlocked(const char* scope) const
{
    for (const ItemPtr& item : items_)
        if (item->scope == QLatin1String(scope) && !item->locked)
            return true;
    return false;
}

bool k4_jobExpertSettings::isAllLocked() const
{
    return !anyUnlocked("itemAll");
}

bool k4_jobExpertSettings::isCameraLocked() const
{
    return !anyUnlocked("itemCamera") && isAllLocked();
}

bool k4_jobExpertSettings::isC1IccLocked() const
{
    return !anyUnlocked("itemC1Icc") && isAllLocked();
}

bool k4_jobExpertSettings::isC1Locked() const
{
    return !anyUnlocked("itemC1") && isC1IccLocked();
}

bool k4_jobExpertSettings::isIccLocked() const
{
    return !anyUnlocked("itemIcc") && isC1IccLocked();
}

bool k4_jobExpertSettings::isExpertModeLocked(bool ignoreCamera, bool ignoreC1, bool ignoreIcc, bool spectral) const
{
    for (const ItemPtr& item : items_) {
        const QString& scope = item->scope;
        if ((scope == QLatin1String("itemAll") && ignoreCamera && ignoreC1 && ignoreIcc)
            || (scope == QLatin1String("itemC1Icc") && ignoreC1 && ignoreIcc)
            || (scope == QLatin1String("itemCamera") && ignoreCamera) || (scope == QLatin1String("itemC1") && ignoreC1)
            || (scope == QLatin1String("itemIcc") && ignoreIcc))
            continue;
        if (!spectral && (item->key == kIlluminantICC || item->key == kObserver))
            continue;
        if (!item->locked)
            return false;
    }
    return true;
}

QString k4_jobExpertSettings::toJobXml(bool storedValues) const
{
    QString xml = QStringLiteral("\t<ExpertSettings>\n");
    for (const ItemPtr& item : items_) {
        xml += QLatin1String("\t\t<") + item->key;
        if (item->locked)
            xml += QLatin1String(" locked='true'");
        xml += QLatin1Char('>') + xmlEscaped(storedValues ? item->value : item->effectiveValue()) + QLatin1String("</")
            + item->key + QLatin1String(">\n");
    }
    xml += QLatin1String("\t</ExpertSettings>\n");
    return xml;
}

QString k4_jobExpertSettings::toUiXml(bool trimmed, bool spectral, const QString& kindTag) const
{
    std::vector<ExpertSettingItem*> ordered;
    for (const ItemPtr& item : items_)
        ordered.push_back(item.get());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ExpertSettingItem* a, const ExpertSettingItem* b) { return a->index < b->index; });

    auto tagShown = [&kindTag](const QString& tag) {
        if (kindTag.isEmpty())
            return true;
        return (tag == QLatin1String("itemCamera") && kindTag == QLatin1String("DCP"))
            || (tag == QLatin1String("itemC1") && kindTag == QLatin1String("C1"))
            || (tag == QLatin1String("itemIcc") && kindTag == QLatin1String("ICC"));
    };

    QString xml = QStringLiteral("<expertSettings>\n");
    for (const ExpertSettingItem* item : ordered) {
        if (!spectral && (item->key == kIlluminantICC || item->key == kObserver))
            continue;
        if (trimmed && item->locked)
            continue;
        QStringList tags;
        if (item->scope == QLatin1String("itemAll"))
            tags = QStringList{QStringLiteral("itemCamera"), QStringLiteral("itemC1"), QStringLiteral("itemIcc")};
        else if (item->scope == QLatin1String("itemC1Icc"))
            tags = QStringList{QStringLiteral("itemC1"), QStringLiteral("itemIcc")};
        else
            tags = QStringList{item->scope};
        const QString body = QLatin1String("<name>") + xmlEscaped(item->uiKey) + QLatin1String("</name><value>")
            + xmlEscaped(item->effectiveValue()) + QLatin1String("</value><locked>") + QLatin1String(boolText(item->locked))
            + QLatin1String("</locked><lockFixed>") + QLatin1String(boolText(item->lockFixed))
            + QLatin1String("</lockFixed><valueFixed>") + QLatin1String(boolText(item->valueFixed))
            + QLatin1String("</valueFixed>");
        for (const QString& tag : qAsConst(tags))
            if (tagShown(tag))
                xml += QLatin1Char('<') + tag + QLatin1Char('>') + body + QLatin1String("</") + tag + QLatin1Char('>');
    }
    xml += QLatin1String("</expertSettings>\n");
    return xml;
}

void k4_jobExpertSettings::readFromXml(const QDomElement& element)
{
    for (const ItemPtr& item : qAsConst(items_)) {
        QString locked = QStringLiteral("locked");
        const QString text = readUniqueTagText(element, item->key, &locked);
        if (text.isEmpty())
            continue;
        item->value = text;
        if (!item->lockFixed)
            item->locked = locked == QLatin1String("true");
    }
    applyReadRules();
}

// --- Getters and decoders ---------------------------------------------------

QString k4_jobExpertSettings::profileTypeCamera() const { return value(kProfileTypeCamera); }
QString k4_jobExpertSettings::profileTypeC1() const { return value(kProfileTypeC1); }
QString k4_jobExpertSettings::profileTypeICC() const { return value(kProfileTypeICC); }
QString k4_jobExpertSettings::profileOptimization() const { return value(kProfileOptimization); }
QString k4_jobExpertSettings::qualityControl() const { return value(kQualityControl); }
QString k4_jobExpertSettings::grayCorrection() const { return value(kGrayCorrection); }
QString k4_jobExpertSettings::primCorrection() const { return value(kPrimCorrection); }
QString k4_jobExpertSettings::shading() const { return value(kShading); }
QString k4_jobExpertSettings::batchMode() const { return value(kBatchMode); }
QString k4_jobExpertSettings::illuminantCamera() const { return value(kIlluminantCamera); }
QString k4_jobExpertSettings::illuminantICC() const { return value(kIlluminantICC); }
QString k4_jobExpertSettings::exposureOffset() const { return value(kExposureOffset); }
QString k4_jobExpertSettings::whitePoint() const { return value(kWhitePoint); }
QString k4_jobExpertSettings::connectionSpace() const { return value(kConnectionSpace); }
QString k4_jobExpertSettings::grayWeight() const { return value(kGrayWeight); }
QString k4_jobExpertSettings::observer() const { return value(kObserver); }

int k4_jobExpertSettings::qualityControlCode(const QString& text) const
{
    return decode(text.isEmpty() ? qualityControl() : text, qualityControls(), 10);
}

int k4_jobExpertSettings::cameraProfileTypeCode() const { return decode(profileTypeCamera(), cameraProfileTypes(), 0); }
int k4_jobExpertSettings::c1ProfileTypeCode() const { return decode(profileTypeC1(), c1ProfileTypes(), 7); }

bool k4_jobExpertSettings::isC1Type7or8() const
{
    const int code = c1ProfileTypeCode();
    return code == 7 || code == 8;
}

bool k4_jobExpertSettings::isC1Type6or8or9() const
{
    const int code = c1ProfileTypeCode();
    return code == 6 || code == 8 || code == 9;
}

int k4_jobExpertSettings::iccProfileTypeCode() const { return decode(profileTypeICC(), iccProfileTypes(), 0); }

int k4_jobExpertSettings::optimizationCode(const QString& text) const
{
    return decode(text.isEmpty() ? profileOptimization() : text, optimizations(), 2);
}

int k4_jobExpertSettings::illuminantCameraVal() const { return decode(illuminantCamera(), cameraIlluminants(), 0); }
int k4_jobExpertSettings::iccIlluminantCode() const { return decode(illuminantICC(), iccIlluminants(), 0); }
double k4_jobExpertSettings::exposureOffsetValue() const { return decode(exposureOffset(), exposureOffsets(), 0.0); }
bool k4_jobExpertSettings::isConnectionSpaceXYZ() const { return connectionSpace() != QLatin1String("Lab"); }
int k4_jobExpertSettings::grayWeightCode() const { return decode(grayWeight(), grayWeights(), 0); }
int k4_jobExpertSettings::observerCode() const { return decode(observer(), observers(), 0); }
bool k4_jobExpertSettings::isGrayCorrectionOn() const { return grayCorrection() == kOn; }
bool k4_jobExpertSettings::isPrimCorrectionOn() const { return primCorrection() == kOn; }
bool k4_jobExpertSettings::isShadingOn() const { return shading() == kOn; }
bool k4_jobExpertSettings::isAutoExposure() const { return whitePoint() == kAutoExposure; }

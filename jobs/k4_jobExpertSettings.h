#pragma once
// A job's expert settings: twelve items of fixed texts, ordered by key, each
// with its lock flags, the rules that tie settings together (a quality-control
// method imposes the optimisation formula, a grayscale profile switches the
// primary corrections off, ...) and the decoders into the codes the engine and
// the views use.
//
// Copies share their items: after `a = b` a change made through either shows
// in both (the controller hands the settings of the job being edited to the
// new job this way). `deepCopy` gives independent items. Items live as long
// as any settings object holds them; `setDefaults` only drops this object's
// references.

#include "jobs/ExpertSettingItem.h"
#include "jobs/k4_jobExpertSettingsIF.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class QDomElement;
class k4_ColorEditRulesIF;

class k4_jobExpertSettings : public k4_jobExpertSettingsIF {
public:
    using ItemPtr = std::shared_ptr<ExpertSettingItem>;

    k4_jobExpertSettings();
    k4_jobExpertSettings(const k4_jobExpertSettings&) = default;
    k4_jobExpertSettings& operator=(const k4_jobExpertSettings&) = default;
    ~k4_jobExpertSettings() override = default;

    // A copy with items of its own (values, locks and flags as they are now).
    k4_jobExpertSettings deepCopy() const;

    // Replaces the items by the twelve defaults.
    void setDefaults();

    // Effective value of the item of `key`; "" without one.
    QString value(const QString& key) const;
    // The item of `key`, or null.
    const ExpertSettingItem* item(const QString& key) const;
    // Every item, in key order.
    QList<ItemPtr> items() const { return items_.values(); }

    // Sets the stored (or, with `temporary`, the temporary) value of the item
    // the pages call `uiKey` and applies the rules that follow from it. An
    // unknown UI key changes nothing.
    void applyChange(const QString& uiKey, const QString& text, bool temporary);
    void clearTemporaryValues();
    // Locks or unlocks the first item (key order) called `uiKey`, unless its
    // lock is fixed.
    void setItemLocked(const QString& uiKey, bool locked);

    bool isAllLocked() const;
    bool isCameraLocked() const;
    bool isC1IccLocked() const;
    bool isC1Locked() const;
    bool isIccLocked() const;
    // True when every item that matters for the profile kinds shown is locked.
    // The ignore flags name the kinds not shown; without `spectral` the ICC
    // illuminant and the observer do not matter.
    bool isExpertModeLocked(bool ignoreCamera, bool ignoreC1, bool ignoreIcc, bool spectral) const;

    // The ExpertSettings block of job and set files (one tab deep); the
    // effective values, or the stored ones with `storedValues`.
    QString toJobXml(bool storedValues) const;
    // The settings as the pages list them; `kindTag` "DCP", "C1" or "ICC"
    // keeps only that kind's entries, "" keeps all.
    QString toUiXml(bool trimmed, bool spectral, const QString& kindTag) const;
    // Reads values and locks of the items from an ExpertSettings element,
    // then applies the rules that repair and tie settings on reading.
    void readFromXml(const QDomElement& element);

    // Who answers whether corrections may be freed; null (the default) makes
    // this object answer from its own ICC profile type. Not owned.
    void setColorEditRules(const k4_ColorEditRulesIF* rules) { rules_ = rules; }

    // --- k4_jobExpertSettingsIF ---------------------------------------------
    QString profileTypeCamera() const override;
    QString profileTypeC1() const override;
    QString profileTypeICC() const override;
    QString profileOptimization() const override;
    QString qualityControl() const override;
    int qualityControlCode(const QString& text = QString()) const override;
    QString grayCorrection() const override;
    QString primCorrection() const override;
    QString shading() const override;
    QString batchMode() const override;
    QString illuminantCamera() const override;
    QString illuminantICC() const override;
    QString exposureOffset() const override;
    QString whitePoint() const override;
    QString connectionSpace() const override;
    QString grayWeight() const override;
    QString observer() const override;
    bool stateFlag() const override { return stateFlag_; }

    int cameraProfileTypeCode() const override;
    int c1ProfileTypeCode() const override;
    bool isC1Type7or8() const override;
    bool isC1Type6or8or9() const override;
    int iccProfileTypeCode() const override;
    int optimizationCode(const QString& text = QString()) const override;
    int illuminantCameraVal() const override;
    int iccIlluminantCode() const override;
    double exposureOffsetValue() const override;
    bool isConnectionSpaceXYZ() const override;
    int grayWeightCode() const override;
    int observerCode() const override;
    bool isGrayCorrectionOn() const override;
    bool isPrimCorrectionOn() const override;
    bool isShadingOn() const override;
    bool isAutoExposure() const override;

private:
    ExpertSettingItem* find(const QString& key) const;
    ExpertSettingItem* findByUiKey(const QString& uiKey) const;
    // Stored value := text and fixed; nothing without an item.
    void imposeValue(const QString& key, const QString& text);
    void setValueFixed(const QString& key, bool fixed);
    bool anyUnlocked(const char* scope) const;
    bool colorCorrectionAllowed(const QString& uiKey) const;
    bool colorEditAllowed() const;
    void applyReadRules();

    QMap<QString, ItemPtr> items_;
    bool stateFlag_ = false;
    const k4_ColorEditRulesIF* rules_ = nullptr;
};

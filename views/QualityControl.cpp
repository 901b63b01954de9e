#include "views/QualityControl.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cmath>

namespace {

struct MethodNames {
    const char* name;
    const char* reportKey;
};

const MethodNames kMethods[kQcMethodCount] = {
    {QT_TRANSLATE_NOOP("QualityControl", "Metamorfoze V2 Extra Light"), "MetaV2ExLight"},
    {QT_TRANSLATE_NOOP("QualityControl", "Metamorfoze V2 Light"), "MetaV2Light"},
    {QT_TRANSLATE_NOOP("QualityControl", "Metamorfoze V2 Full"), "MetaV2Full"},
    {QT_TRANSLATE_NOOP("QualityControl", "ISO/TS 19264 Level A"), "ISO_A"},
    {QT_TRANSLATE_NOOP("QualityControl", "ISO/TS 19264 Level B"), "ISO_B"},
    {QT_TRANSLATE_NOOP("QualityControl", "ISO/TS 19264 Level C"), "ISO_C"},
    {QT_TRANSLATE_NOOP("QualityControl", "Metamorfoze Extra Light"), "MetaExLight"},
    {QT_TRANSLATE_NOOP("QualityControl", "Metamorfoze Light"), "MetaLight"},
    {QT_TRANSLATE_NOOP("QualityControl", "Metamorfoze Full"), "MetaFull"},
    {QT_TRANSLATE_NOOP("QualityControl", "FADGI"), "FADGI"},
    {QT_TRANSLATE_NOOP("QualityControl", "Custom"), "CUSTOM"},
};

bool isMethod(int method)
{
    return method >= 0 && method < kQcMethodCount;
}

double single(double v)
{
    return double(float(v));
}

} // namespace

QString qcMethodName(int method)
{
    return isMethod(method) ? QCoreApplication::translate("QualityControl", kMethods[method].name) : QString();
}

QString qcMethodReportKey(int method)
{
    return isMethod(method) ? QString::fromLatin1(kMethods[method].reportKey) : QString();
}

bool isPatchWithinTolerance(const QcThresholds& limits, int method, bool isNeutral, double deltaE, double deltaL,
                            double chroma1, double chroma2)
{
    if (method > qcCustom)
        return true;
    if (!isNeutral)
        return !(deltaE > limits.maxDeltaE);
    const bool byDeltaE = method == qcMetamorfozeExtraLight || method == qcMetamorfozeLight ||
                          method == qcMetamorfozeFull || method == qcCustom;
    if (std::fabs(deltaL) > limits.neutralLight)
        return false;
    if (byDeltaE)
        return !(std::fabs(chroma1) > limits.neutralChroma) && !(std::fabs(deltaE) > limits.neutralDeltaE);
    return !(std::fabs(chroma2) > limits.neutralChroma);
}

bool isMeanWithinOverallLimit(const QcThresholds& limits, double mean)
{
    return !(mean > single(limits.overallDeltaE));
}

double roundToTenth(double value)
{
    // qRound works in int: keep what it cannot hold (and NaN) as it is.
    if (!(std::fabs(value) < 1e8))
        return value;
    return qRound(value * 10) / 10.0;
}

QColor qcPassColor()
{
    return QColor(0, 240, 0);
}

QColor qcFailColor()
{
    return QColor(255, 0, 0);
}


#include "views/CppZoomedArea.h"

#include "views/ombrelQtChartHostIF.h"
#include "views/ChartItemHost.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
CppZoomedArea* g_magnifier = nullptr;
}

CppZoomedArea::CppZoomedArea(QQuickItem* parent)
    : QQuickPaintedItem(parent), displayImage_(256, 256, QImage::Format_RGB32)
{
    displayImage_.fill(Qt::black);
    g_magnifier = this;
    if (ombrelQtChartHostIF* host = chartItemHost())
        host->setMagnifier(this);
}

CppZoomedArea::~CppZoomedArea()
{
    if (g_magnifier != this)
        return;
    g_magnifier = nullptr;
    if (ombrelQtChartHostIF* host = chartItemHost())
        host->setMagnifier(nullptr);
}

CppZoomedArea* CppZoomedArea::instance()
{
    return g_magnifier;
}

void CppZoomedArea::paint(QPainter* painter)
{
    if (!sourceImage_.isNull())
        painter->drawImage(QPoint(0, 0), displayImage_);
}

void CppZoomedArea::setImage(const QImage& image, const QVector<double>& percentValues,
                             const QVector<double>& colorValues)
{
    sourceImage_ = image;
    // The controller passes one vector as both; assigning shares it anyway.
    percentValues_ = percentValues;
    colorValues_ = colorValues;
    refreshTexts();
    update();
}

QString CppZoomedArea::colorText(const QVector<double>& colorValues)
{
    auto channel = [&](int i) -> quint32 {
        if (i >= colorValues.size() || !std::isfinite(colorValues.at(i)))
            return 0;
        // Held to one byte: a value past 1 must not carry into the next channel.
        return quint32(std::clamp(qRound(colorValues.at(i) * 255.0), 0, 255));
    };
    const quint32 argb = 0xFF000000u + channel(0) * 65536u + channel(1) * 256u + channel(2);
    return QLatin1Char('#') + QString::number(argb, 16);
}

QString CppZoomedArea::percentText(const QVector<double>& percentValues, int index)
{
    if (index < 0 || index >= percentValues.size())
        return QString();
    return QStringLiteral("%1%").arg(percentValues.at(index) * 100.0, 5, 'f', 1, QLatin1Char(' '));
}

void CppZoomedArea::refreshTexts()
{
    if (sourceImage_.size() != sourceSize_)
        return;
    displayImage_ = sourceImage_.scaled(sourceSize_ * pixelSize_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    centerPixel_ = QPoint(qRound(sourceSize_.width() / 2.0) * pixelSize_,
                          qRound(sourceSize_.height() / 2.0) * pixelSize_);
    pixelColor_ = colorText(colorValues_);
    pixelRed_ = percentText(percentValues_, 0);
    pixelGreen_ = percentText(percentValues_, 1);
    pixelBlue_ = percentText(percentValues_, 2);
    emit signalPixelChanged();
}

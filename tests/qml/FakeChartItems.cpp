#include "FakeChartItems.h"

#include <QColor>
#include <QPainter>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

FakeChartItem::FakeChartItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setObjectName(QStringLiteral("chartItem"));
}

// A chart shot seen at a slight angle on a dark table: 6 x 4 patches with
// a gray row, so screenshots show where the chart would be.
void FakeChartItem::paint(QPainter* painter)
{
    const QRectF area = boundingRect();
    painter->fillRect(area, QColor(QStringLiteral("#3A3C44")));
    const double chartWidth = std::min(area.width() * 0.7, area.height() * 1.05);
    const double chartHeight = chartWidth * 0.66;
    painter->save();
    painter->translate(area.center());
    painter->rotate(-3);
    const QRectF chart(-chartWidth / 2, -chartHeight / 2, chartWidth, chartHeight);
    painter->fillRect(chart, QColor(QStringLiteral("#1E1F24")));
    const int columns = 6, rows = 4;
    const double margin = chartWidth * 0.04;
    const double cw = (chartWidth - 2 * margin) / columns, ch = (chartHeight - 2 * margin) / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int i = r * columns + c;
            const QColor colour = r == rows - 1 ? QColor::fromHsvF(0, 0, 0.95 - c * 0.17)
                                                : QColor::fromHsvF(std::fmod(0.02 + i * 0.071, 1.0),
                                                                   0.45 + 0.08 * (i % 5), 0.5 + 0.07 * (i % 6));
            painter->fillRect(QRectF(chart.left() + margin + c * cw + 3, chart.top() + margin + r * ch + 3, cw - 6, ch - 6),
                              colour);
        }
    }
    painter->restore();
}

void FakeChartItem::setShot(const QString& shot)
{
    m_shot = shot;
    m_shots.append(shot);
}

void FakeChartItem::setAction(const QString& word)
{
    m_action = word;
    m_actions.append(word);
}

void FakeChartItem::setQaSliderValue(double value)
{
    m_qaSliderValue = value;
    emit signalDeltaEChanged();
}

void FakeChartItem::setQaMethodValue(const QString& text)
{
    m_qaMethodValue = text;
    emit signalDeltaEChanged();
}

void FakeChartItem::setQcMethodValue(const QString& text)
{
    m_qcMethodValue = text;
    emit signalDeltaEChanged();
}

void FakeChartItem::setQualityControlPassed(bool passed)
{
    m_qualityControlPassed = passed;
    emit signalQualityControlPassedChanged();
}

void FakeChartItem::clearRecord()
{
    m_actions.clear();
    m_shots.clear();
}

void FakeChartItem::setState(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("isLastShot")) {
        m_isLastShot = value.toBool();
        emit signalIsLastShotChanged();
    } else if (name == QLatin1String("isWhiteImageRequested")) {
        m_isWhiteImageRequested = value.toBool();
        emit signalIsWhiteImageRequestedChanged();
    } else if (name == QLatin1String("isFilmCurveMissing")) {
        m_isFilmCurveMissing = value.toBool();
        emit signalIsFilmCurveMissingChanged();
    } else if (name == QLatin1String("errorExtractFilmCurve")) {
        m_errorExtractFilmCurve = value.toString();
        emit signalErrorExtractFilmCurveChanged();
    } else if (name == QLatin1String("isMaskExtended")) {
        m_isMaskExtended = value.toBool();
        emit signalIsMaskExtendedChanged();
    } else if (name == QLatin1String("deltaEValue")) {
        m_deltaEValue = value.toString();
        emit signalDeltaEChanged();
    } else if (name == QLatin1String("deltaEStatistics")) {
        m_deltaEStatistics = value.toString();
        emit signalDeltaEChanged();
    } else if (name == QLatin1String("deltaEIsGood")) {
        m_deltaEIsGood = value.toBool();
        emit signalDeltaEChanged();
    } else if (name == QLatin1String("unplacedGrid")) {
        m_unplacedGrid = value.toBool();
    } else {
        qWarning("FakeChartItem::setState: no state %s", qPrintable(name));
    }
}

void FakeChartItem::resetState()
{
    clearRecord();
    m_shot.clear();
    m_action.clear();
    m_greenDelta = m_yellowDelta = m_redDelta = true;
    m_deltaEStatistics.clear();
    m_deltaEValue.clear();
    m_qaMethodValue.clear();
    m_qcMethodValue.clear();
    m_errorExtractFilmCurve.clear();
    m_deltaEIsGood = false;
    m_qaSliderValue = 0.9;
    m_isLastShot = m_isWhiteImageRequested = m_isFilmCurveMissing = m_isMaskExtended = m_qualityControlPassed = false;
    m_unplacedGrid = false;
}

FakeZoomedArea::FakeZoomedArea(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setObjectName(QStringLiteral("zoomedArea"));
}

// The enlarged neighbourhood: 8 x 8 blocks around the picked colour.
void FakeZoomedArea::paint(QPainter* painter)
{
    const QColor centre(m_pixelColor.isEmpty() ? QStringLiteral("#ff808080") : m_pixelColor);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int shade = ((x + y) % 3) * 6;
            painter->fillRect(QRect(x * 8, y * 8, 8, 8), centre.lighter(100 + shade));
        }
    }
    painter->setPen(QColor(Qt::white));
    painter->drawRect(QRect(128, 128, 8, 8));
}

void FakeZoomedArea::setPixel(const QString& color, const QString& red, const QString& green, const QString& blue)
{
    m_pixelColor = color;
    m_red = red;
    m_green = green;
    m_blue = blue;
    update();
    emit signalPixelChanged();
}

void registerFakeChartItems()
{
    static const bool registered = [] {
        qmlRegisterType<FakeChartItem>("CppImage", 1, 0, "CppImageWidget");
        qmlRegisterType<FakeZoomedArea>("CppZoomedArea", 1, 0, "CppZoomedArea");
        return true;
    }();
    Q_UNUSED(registered);
}

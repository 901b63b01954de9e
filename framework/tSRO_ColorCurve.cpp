#include "framework/tSRO_ColorCurve.h"

#include "colour/CNumbers.h"
#include "framework/tSRO_XmlFile.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kRootGroup = QStringLiteral("tSRO_ColorCurve");
const QString kTableMode = QStringLiteral("table");

QString numberText(double value)
{
    return QString::fromStdString(formatGeneral(value));
}

// Only finite numbers count: a "nan" or "inf" read from a file would break
// the ordering of the point map and every table computed from it.
bool readFinite(const QString& text, double& out)
{
    double v = 0.0;
    if (!parseDouble(text.toStdString(), v) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

QStringList fieldsOf(const QString& line)
{
    QStringList fields;
    QString field;
    for (QChar c : line) {
        if (c.isSpace()) {
            if (!field.isEmpty())
                fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty())
        fields.append(field);
    return fields;
}

} // namespace

tSRO_ColorCurve::tSRO_ColorCurve()
    : m_curveType(QStringLiteral("rgb"))
    , m_channels(3)
{
}

tSRO_ColorCurve::tSRO_ColorCurve(const QString& path)
{
    load(path);
}

int tSRO_ColorCurve::channelCountOfType(const QString& type)
{
    return type.size();
}

bool tSRO_ColorCurve::isValidChannel(int channel) const
{
    const int count = std::min(static_cast<int>(m_channels.size()), channelCountOfType(m_curveType));
    return channel >= 0 && channel < count;
}

QString tSRO_ColorCurve::channelGroup(int channel) const
{
    return QString(m_curveType.at(channel)) + QStringLiteral("Curve");
}

void tSRO_ColorCurve::clear()
{
    for (int i = 0; i < static_cast<int>(m_channels.size()); ++i) {
        if (isValidChannel(i))
            m_channels[static_cast<size_t>(i)] = Channel();
    }
    m_curveType.clear();
    m_channels.clear();
}

void tSRO_ColorCurve::setCurveType(const QString& type)
{
    if (type == m_curveType)
        return;
    clear();
    m_curveType = type;
    m_channels.assign(static_cast<size_t>(channelCountOfType(type)), Channel());
}

void tSRO_ColorCurve::setTableParameters(double xMin, double xMax, double yMin, double yMax, int channel)
{
    if (!isValidChannel(channel))
        return;
    Channel& c = m_channels[static_cast<size_t>(channel)];
    c.xMin = xMin;
    c.xMax = xMax;
    c.yMin = yMin;
    c.yMax = yMax;
}

void tSRO_ColorCurve::setPoint(double x, double y, int channel)
{
    if (!isValidChannel(channel))
        return;
    m_channels[static_cast<size_t>(channel)].points[x] = y;
}

bool tSRO_ColorCurve::isEmpty(int channel) const
{
    return !isValidChannel(channel) || m_channels[static_cast<size_t>(channel)].points.empty();
}

const tSRO_ColorCurve::Channel* tSRO_ColorCurve::channel(int channel) const
{
    return isValidChannel(channel) ? &m_channels[static_cast<size_t>(channel)] : nullptr;
}

tSRO_BezierLut tSRO_ColorCurve::getBezierLut(int channel) const
{
    tSRO_BezierLut lut;
    if (isValidChannel(channel)) {
        for (const auto& p : m_channels[static_cast<size_t>(channel)].points)
            lut.addPoint(100.0 * p.first, 100.0 * p.second);
    }
    return lut;
}

tSRO_Spline1 tSRO_ColorCurve::getSpline(int channel) const
{
    if (!isValidChannel(channel))
        return tSRO_Spline1();
    return tSRO_Spline1(m_channels[static_cast<size_t>(channel)].points);
}

void tSRO_ColorCurve::invert(int channel)
{
    if (!isValidChannel(channel))
        return;
    Channel& c = m_channels[static_cast<size_t>(channel)];
    std::map<double, double> inverted;
    // Ascending x, so a later (larger) x replaces an earlier one at the same y.
    for (const auto& p : c.points)
        inverted[p.second] = p.first;
    c.points.swap(inverted);
    std::swap(c.xMin, c.yMin);
    std::swap(c.xMax, c.yMax);
}

bool tSRO_ColorCurve::save(const QString& path) const
{
    tSRO_XmlFile file(path);
    // Everything the old file held is dropped from the new one, but the old
    // file stays on disk until the new one has been written completely.
    file.clear();
    file.beginGroup(kRootGroup);
    file.setValue(QStringLiteral("curveType"), m_curveType);
    for (int i = 0; i < static_cast<int>(m_channels.size()); ++i) {
        if (isValidChannel(i))
            saveChannel(file, i);
    }
    file.endGroup();
    return file.sync();
}

void tSRO_ColorCurve::saveChannel(tSRO_XmlFile& file, int channel) const
{
    const Channel& c = m_channels[static_cast<size_t>(channel)];
    file.beginGroup(channelGroup(channel));
    if (!c.points.empty()) {
        file.setValue(QStringLiteral("curveMode"), kTableMode);
        file.beginGroup(QStringLiteral("tableParameters"));
        file.setValue(QStringLiteral("xMin"), numberText(c.xMin));
        file.setValue(QStringLiteral("xMax"), numberText(c.xMax));
        file.setValue(QStringLiteral("yMin"), numberText(c.yMin));
        file.setValue(QStringLiteral("yMax"), numberText(c.yMax));
        file.setValue(QStringLiteral("numTablePoints"), QString::number(c.points.size()));
        file.endGroup();
        saveTable(file, c);
    }
    file.endGroup();
}

void tSRO_ColorCurve::saveTable(tSRO_XmlFile& file, const Channel& channel) const
{
    // One point a line under the opening tag; the trailing blanks put the
    // closing tag under the opening one.
    QString text = QStringLiteral("\n");
    const QString indent(12, QLatin1Char(' '));
    for (const auto& p : channel.points) {
        text += indent;
        text += QString::fromStdString(formatGeneral(p.first, 15)).leftJustified(25, QLatin1Char(' '));
        text += QLatin1Char(' ');
        text += QString::fromStdString(formatGeneral(p.second, 15));
        text += QLatin1Char('\n');
    }
    text += QString(8, QLatin1Char(' '));
    file.setValue(kTableMode, text);
}

void tSRO_ColorCurve::load(const QString& path)
{
    clear();
    tSRO_XmlFile file(path);
    file.beginGroup(kRootGroup);
    const QString type = file.value(QStringLiteral("curveType")).toString();
    if (type != m_curveType)
        setCurveType(type);
    for (int i = 0; i < static_cast<int>(m_channels.size()); ++i) {
        if (isValidChannel(i))
            loadChannel(file, i);
    }
    file.endGroup();
}

void tSRO_ColorCurve::loadChannel(tSRO_XmlFile& file, int channel)
{
    file.beginGroup(channelGroup(channel));
    if (file.value(QStringLiteral("curveMode")).toString() == kTableMode)
        loadTable(file, m_channels[static_cast<size_t>(channel)]);
    file.endGroup();
}

void tSRO_ColorCurve::loadTable(tSRO_XmlFile& file, Channel& channel)
{
    channel = Channel();

    file.beginGroup(QStringLiteral("tableParameters"));
    readFinite(file.value(QStringLiteral("xMin")).toString(), channel.xMin);
    readFinite(file.value(QStringLiteral("xMax")).toString(), channel.xMax);
    readFinite(file.value(QStringLiteral("yMin")).toString(), channel.yMin);
    readFinite(file.value(QStringLiteral("yMax")).toString(), channel.yMax);
    long long declared = 0;
    if (!parseInteger(file.value(QStringLiteral("numTablePoints")).toString().toStdString(), declared))
        declared = 0;
    file.endGroup();

    const QString table = file.value(kTableMode).toString();
    for (const QString& line : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = fieldsOf(line);
        double x = 0.0;
        double y = 0.0;
        if (fields.size() == 2 && readFinite(fields.at(0), x) && readFinite(fields.at(1), y))
            channel.points[x] = y;
    }

    // A table that lost a line (or gained one) is not trusted at all.
    if (static_cast<long long>(channel.points.size()) != declared)
        channel = Channel();
}

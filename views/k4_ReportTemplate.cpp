#include "views/k4_ReportTemplate.h"

#include <QStringList>

namespace {

// One CSS rule: selector, then each declaration on a line of its own, indented by a tab.
QString cssRule(const char* selector, const QStringList& declarations)
{
    QString rule = QLatin1String(selector) + QLatin1String("\n{\n");
    for (const QString& d : declarations)
        rule += (d.startsWith(QLatin1Char('#')) ? QString() : QStringLiteral("\t")) + d + QLatin1Char('\n');
    return rule + QLatin1String("}\n");
}

QString styleSheet()
{
    QString css;
    css += cssRule("body", {"overflow: auto;", "font-family: Verdana, Trebuchet MS, Arial, Helvetica, sans-serif;",
                            "font-size: 14pt;", "border:0;", "margin-left: 7%;", "margin-right: 7%;",
                            "margin-top: 0%;", "margin-bottom: 0%;", "text-align:right;"});
    // The table layout stays commented out as it has always been.
    css += cssRule("table", {"border: 0;", "border-spacing: 0;", "empty-cells:hide;", "#\ttable-layout:fixed;",
                             "width:100%;"});
    css += cssRule("td", {"font-size: 0.6em;", "border: 0;"});
    css += cssRule("div#values table, div#values-print table", {"font-size:0.7em;", "empty-cells:show;"});
    struct Shade {
        const char* name;
        const char* colour;
    };
    const Shade shades[] = {{"odd", "#EEEEEE"}, {"even", "#CCCCCC"}, {"oddfailed", "#EE5555"}, {"evenfailed", "#CC4444"}};
    for (const Shade& s : shades)
        css += cssRule(QByteArray("td.").append(s.name).constData(),
                       {"height:1.4em;", QStringLiteral("background: %1;").arg(QLatin1String(s.colour))});
    for (const Shade& s : shades)
        css += cssRule(QByteArray("td.empty").append(s.name).constData(),
                       {"height:1.4em;", QStringLiteral("background: %1;").arg(QLatin1String(s.colour)),
                        QStringLiteral("color: %1;").arg(QLatin1String(s.colour))});
    for (const Shade& s : shades)
        css += cssRule(QByteArray("td.col").append(s.name).constData(),
                       {"height:1.4em;", "width:2px;", QStringLiteral("border: 1px solid %1;").arg(QLatin1String(s.colour)),
                        "border-left:0;"});
    css += cssRule("td.underlined", {"height:2em;", "border-bottom: 2px solid #000000;"});
    css += cssRule("th", {"font-size: 0.6em;", "font-weight: bold;", "border: 0;"});
    css += cssRule("h2", {"font-size: 1.5em;"});
    css += cssRule("h3", {"font-size: 0.8em;"});
    return css;
}

QString headerRow(const char* label, const char* value)
{
    return QStringLiteral("<tr><td align=\"right\">$%1</td><td align=\"left\"><b>$%2</b></td></tr>\n")
        .arg(QLatin1String(label), QLatin1String(value));
}

QString summaryRow(const char* label, const char* suffix)
{
    return QStringLiteral("<tr align=\"right\"><td>$%1</td><td><b>$AVERAGE_DELTAE_%2</b></td>"
                          "<td><b>$PEAK_DELTAE_%2</b></td><td><b>$STDDEV_DELTAE_%2</b></td></tr>\n")
        .arg(QLatin1String(label), QLatin1String(suffix));
}

QString underlinedCell(const QString& content)
{
    return QStringLiteral("<td class=\"underlined\">") + content + QStringLiteral("</td>\n");
}

} // namespace

QString reportHeadTemplate()
{
    QString t;
    t += QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                        "\"http://www.w3.org/TR/html4/loose.dtd\">\n"
                        "<html>\n<head>\n"
                        "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
                        "<!-- style start -->\n"
                        "<style type=\"text/css\">\n");
    t += styleSheet();
    t += QStringLiteral("</style> <!-- style end -->\n</head>\n<body>\n"
                        "<!-- $NUM_LINES=50 -->\n"
                        "<div id=\"content\">\n"
                        "<div id=\"values-header$FORWHAT\"></div>\n"
                        "<div id=\"values$FORWHAT\">\n"
                        "<h3 align=\"left\">$PAGE_HEADING_CTRL</h3>\n"
                        "<h3></h3>\n");

    t += QStringLiteral("<table style=\"border:none\">\n<col width=\"50%\"><col width=\"50%\">\n");
    t += headerRow("CAMERA_HEADER_LABEL", "CAMERANAME");
    t += headerRow("TARGET_HEADER_LABEL", "TARGETFILENAME");
    t += headerRow("EXPTIM_HEADER_LABEL", "EXPOSURETIME");
    t += headerRow("F_STOP_HEADER_LABEL", "FSTOPS");
    t += headerRow("ISOSPD_HEADER_LABEL", "ISOSPEED");
    t += headerRow("FOCLEN_HEADER_LABEL", "FOCALLENGTH");
    t += QStringLiteral("<tr><td>&nbsp;</td><td>&nbsp;</td></tr>\n");
    t += headerRow("PROFILE_HEADER_LABEL", "PROFILENAME");
    t += headerRow("PROFTYPE_HEADER_LABEL", "PROFILETYPE");
    t += QStringLiteral("</table>\n<h3></h3>\n");

    t += QStringLiteral("<table style=\"width: 40%; margin: 0px auto; border: 1px solid #555;\">\n"
                        "<tr align=\"right\" style=\"background: #CCC;\"><th>$DELTAE_DELTAE_HEADER_LABEL</th>"
                        "<th>$AVERAGE_DELTAE_HEADER_LABEL</th><th>$PEAK_DELTAE_HEADER_LABEL</th>"
                        "<th>$STDDEV_DELTAE_HEADER_LABEL</th></tr>\n");
    t += summaryRow("DELTAE_ALL_LABEL", "ALL");
    t += summaryRow("DELTAE_WHITE_LABEL", "WHITE");
    t += summaryRow("DELTAE_BLACK_LABEL", "BLACK");
    t += QStringLiteral("</table>\n<h3></h3>\n");

    t += QStringLiteral("<table style=\"border: 1px solid #555;\">\n"
                        "<tr align=\"center\" style=\"background: #CCC;\">"
                        "<th colspan=\"4\">$TARGET_PTABLE_HEADER_LABEL</th>"
                        "<th colspan=\"3\">$CAMERA_PTABLE_HEADER_LABEL</th>"
                        "<th colspan=\"3\">$REF_PTABLE_HEADER_LABEL</th>"
                        "<th colspan=\"3\">$MEAS_PTABLE_HEADER_LABEL</th>"
                        "<th colspan=\"7\">$COLDIFF_PTABLE_HEADER_LABEL</th></tr>\n"
                        "<tr>\n");
    const QString whiteSpace = QStringLiteral("<font color=\"white\">&nbsp;</font>");
    t += underlinedCell(whiteSpace) + underlinedCell(whiteSpace);
    t += underlinedCell(QStringLiteral("$FIELDID_PTABLE_HEADER_LABEL"));
    t += underlinedCell(QStringLiteral("$FNAME_PTABLE_HEADER_LABEL"));
    for (int i = 1; i <= 3; ++i)
        t += underlinedCell(QStringLiteral("$DEVICECOLORNAME_%1").arg(i));
    for (int twice = 0; twice < 2; ++twice)
        for (int i = 1; i <= 3; ++i)
            t += underlinedCell(QStringLiteral("$REF_MEASCOLORNAME_%1").arg(i));
    t += underlinedCell(QStringLiteral("&Delta;E*$CDT"));
    t += underlinedCell(QStringLiteral("<span style=\"color: white;\">&nbsp;&nbsp;</span>"));
    for (const char* d : {"L", "a", "b", "C", "H", "ab"})
        t += underlinedCell(QStringLiteral("&Delta;%1*").arg(QLatin1String(d)));
    t += underlinedCell(QStringLiteral("Gain Mod"));
    t += underlinedCell(QStringLiteral("$FNAME_PTABLE_HEADER_LABEL"));
    t += QStringLiteral("</tr>\n<tr><td colspan=\"20\" style=\"height: 6px;empty-cells:show;\"></td></tr>\n");
    return t;
}

QString reportRowTemplate(bool withGainModulation)
{
    QString t = QStringLiteral("<tr>\n");
    for (const char* swatch : {"PATCH_REFERENCE_DEVICECOLOR", "PATCH_MEASURED_DEVICECOLOR"})
        t += QStringLiteral("<td class=\"col$COLUMN\" style=\"background: $%1; color: $%1;\">&nbsp;</td>\n")
                 .arg(QLatin1String(swatch));
    QStringList keys = {"PATCH_INDEX", "PATCH_COLORNAME", "PATCH_DEVICECOLOR_1", "PATCH_DEVICECOLOR_2",
                        "PATCH_DEVICECOLOR_3", "PATCH_REFERENCE_LAB_L", "PATCH_REFERENCE_LAB_A",
                        "PATCH_REFERENCE_LAB_B", "PATCH_MEASURED_LAB_L", "PATCH_MEASURED_LAB_A",
                        "PATCH_MEASURED_LAB_B", "PATCH_DELTA_E"};
    for (const QString& key : keys)
        t += QStringLiteral("<td class=\"$COLUMN\">$%1</td>\n").arg(key);
    t += QStringLiteral("<td class=\"$COLUMN\">$PATCH_TOLERANCEBAR_COLOR_FULL&nbsp;&nbsp;</span></td>\n");
    keys = QStringList{"PATCH_DELTA_L", "PATCH_DELTA_A", "PATCH_DELTA_B", "PATCH_DELTA_C", "PATCH_DELTA_H",
                       "PATCH_DELTA_AB"};
    if (withGainModulation)
        keys << QStringLiteral("PATCH_GAIN_MOD") << QStringLiteral("PATCH_GAIN_MOD_PARTNER");
    for (const QString& key : keys)
        t += QStringLiteral("<td class=\"$COLUMN\">$%1</td>\n").arg(key);
    return t + QStringLiteral("</tr>\n");
}

QString reportChartRow(const QString& title)
{
    return QStringLiteral("<tr><td colspan=\"20\" align=\"left\" style=\"height:2em; vertical-align: bottom;\">"
                          "<b>%1</b></td></tr>\n")
        .arg(title);
}

QString reportTailTemplate(const QString& verdictKey)
{
    QString t = QStringLiteral("</table>\n");
    if (!verdictKey.isEmpty())
        t += QStringLiteral("<h3 align=\"left\">$%1</h3>\n").arg(verdictKey);
    return t + QStringLiteral("</div> <!-- values -->\n");
}

QString reportEndTemplate()
{
    return QStringLiteral("</div> <!-- content -->\n</body>\n</html>\n");
}

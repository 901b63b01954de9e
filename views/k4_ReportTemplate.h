#pragma once
// The page of the quality-control report: HTML 4.01 Transitional with its
// style sheet, in the four parts the report substitutes separately. "$KEY"
// marks a placeholder (see k4_Report::substitute).

#include <QString>

// Document type, style sheet, header, summary and the patch table's heading
// rows; the patch table is left open. "$FORWHAT" is still to be replaced.
QString reportHeadTemplate();
// One patch row; the gain-modulation cells only for neutral rows that carry a gain.
QString reportRowTemplate(bool withGainModulation);
// The row over the patches of one chart, in a report of several charts:
// `title` (HTML, no placeholders) across the whole table.
QString reportChartRow(const QString& title);
// The end of the patch table, the verdict line (a placeholder key, or empty
// for none) and the end of the values division.
QString reportTailTemplate(const QString& verdictKey);
// The end of the content division and of the document.
QString reportEndTemplate();

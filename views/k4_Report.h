#pragma once
// The quality-control report: one self-contained HTML 4.01 file with its
// style sheet, a header with the shot and profile data, the delta-E summary,
// one row per evaluated patch and, when wanted, the verdict line.
//
// The page is a template whose "$KEY" placeholders are replaced by labels
// (translated here), the statistics' texts and figures and, in the patch
// rows, the row's values. Texts from shots, charts and profiles are HTML
// escaped; numbers are written with two decimals in the C locale.

#include "views/QcStatistics.h"

#include <QDate>
#include <QMap>
#include <QObject>
#include <QString>

class k4_Report : public QObject {
    Q_OBJECT
public:
    // `deltaEType` names the difference in the summary heading; `date` goes
    // into the page heading in the default locale's long form.
    explicit k4_Report(int32_t deltaEType, const QDate& date = QDate::currentDate());

    void setStatistics(const QcStatistics& statistics);
    const QcStatistics& statistics() const { return statistics_; }

    // The whole page.
    QString text() const;
    // Writes the page as UTF-8 to reportPath(path), whole or not at all;
    // false (and nothing written) for an empty path or a failed write, with
    // the system's reason (errno) in `errorNumber`.
    bool write(const QString& path, int* errorNumber = nullptr) const;
    // The file a chosen name becomes: a trailing ".pdf" turns into ".html".
    static QString reportPath(const QString& chosen);

    // Copies `text` with each placeholder replaced by its value for row
    // number `rowNumber` (0: no row) and `row` (null: none). A "$" not
    // followed by a key character stays. The character after a key or after
    // such a lone "$" is copied as it is, so it never starts a placeholder.
    QString substitute(const QString& text, int rowNumber, const QcPatchRow* row) const;
    QString placeholderValue(const QString& key, int rowNumber, const QcPatchRow* row) const;
    static bool isPlaceholderChar(QChar c);

    QString label(const QString& key) const { return labels_.value(key); }

private:
    QString rowValue(const QString& key, const QcPatchRow& row) const;

    QMap<QString, QString> labels_;
    QcStatistics statistics_;
};

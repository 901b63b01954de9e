#pragma once
// Job files on disk: one XML file per job, <Jobs folder>/<job name>.xml.
// Reading is bounded, names cannot lead out of the folder, and a file is
// replaced whole or not at all; a job file that cannot be read as one is
// never written over.

#include <QByteArray>
#include <QString>

class QDomDocument;
class QFile;

// Job, set, target-definition and reference files larger than this are not
// read (a job file holds a few thumbnails and reference texts).
constexpr qint64 kMaxJobFileBytes = qint64(64) << 20;

// An open file read in pieces up to its end, or until more than `limit`
// bytes were read: whatever its size claims (special files claim none), and
// without setting aside `limit` bytes for every file. More than `limit`
// bytes returned means the file is too large.
QByteArray readAtMost(QFile& file, qint64 limit);

// The whole file as UTF-8 text. False (and `text` empty) when it cannot be
// opened or is larger than kMaxJobFileBytes.
bool readJobTextFile(const QString& path, QString& text);

// Opens and parses an XML file. False when the file cannot be opened; a file
// that is too large or no XML gives true and an empty document, as does an
// empty file. `problem` receives what went wrong, for the log.
bool readJobXmlDocument(const QString& path, QDomDocument& document, QString* problem = nullptr);

// True when `path` holds an XML document whose root element is "Job".
bool isReadableJobFile(const QString& path);

// <folder>/<name>.xml, or "" when the name cannot be a file name in that
// folder (empty, "..", separators, control characters).
QString jobFilePath(const QString& folder, const QString& name);

// Writes `text` as UTF-8 to `path` atomically. Refuses (false, `error` says
// why) to replace an existing file that is not a readable job file, so a job
// file the program could not read stays as the user left it.
bool writeJobFile(const QString& path, const QString& text, QString* error = nullptr);

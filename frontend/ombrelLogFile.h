#pragma once
// The program's log file: one stream for the whole process, opened once at
// start-up and kept open until the process ends. Parts of the program that
// note what they did to the user's files (a reference file converted on
// import) append to it when it is open.

#include <QString>

// Opens `path` for writing, emptying it, unless a log file is open already;
// true when one is open afterwards.
bool openLogFile(const QString& path);
bool isLogFileOpen();
// Writes the text as it stands (UTF-8; add the line end) and flushes it, so
// the file holds everything up to a crash. Nothing when no log file is open.
void appendToLogFile(const QString& text);

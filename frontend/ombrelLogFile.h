#pragma once
// The program's log file: one stream for the whole process, opened once at
// start-up and kept open until the process ends. Parts of the program that
// note what they did to the user's files (a reference file converted on
// import) append to it when it is open, and what the program reports beyond
// its trace (Qt's info, warning and critical messages: a shot that could not
// be read, a profile that could not be written, a file no program opened,
// every message the window showed) is copied into it, so that a user or a
// support person finds it there after the window is gone.

#include <QString>

// Opens `path` for writing, emptying it, unless a log file is open already;
// true when one is open afterwards.
bool openLogFile(const QString& path);
bool isLogFileOpen();
// Writes the text as it stands (UTF-8; add the line end) and flushes it, so
// the file holds everything up to a crash. Nothing when no log file is open.
void appendToLogFile(const QString& text);

// From now on, every info, warning, critical and fatal message also goes to
// the log file (while one is open) as a line after the time; debug messages
// (the trace) stay in the debug log only. Every message still reaches the
// handler that was in place. Once per process; later calls change nothing.
// The copies stop after kLogFileMessageBudget bytes, with a line that says so.
void copyMessagesToLogFile();
constexpr int kLogFileMessageBudget = 8 << 20;

#pragma once
// What the two files of the seed writer share: where a target's seeds go,
// writing one, and the note that a seed could not be made (the writer then
// ends with status 1).

#include <QByteArray>
#include <QString>

namespace seeds {

QString seedPath(const char* target, const char* name);
void writeBytes(const char* target, const char* name, const QByteArray& bytes);
void check(bool ok, const char* what);

// SeedWriterJobs.cpp: job and set files, CxF files, pictures and chart data.
void writeJobSeeds();
void writeCxfSeeds();
void writeShotSeeds();
void writeChartDataSeeds();

} // namespace seeds

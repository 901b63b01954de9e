#pragma once
// The temporary files of a profiling run: the device values (".pix") and
// reference colours (".cie") the job writes for the engine, in the program's
// private working folder, and their removal once the profile is made.

#include <QString>

// The private folder the run's files go into, without a trailing "/"; empty
// when none can be had (then nothing may be written).
QString profilingTempFolder();

// "<base>-<n>" for a profile file: its name without one trailing ".icc",
// ".icm" or ".dcp" (any case), and a number unique to the process, so that no
// two runs share a file.
QString profilingTempBaseName(const QString& profileFileName);

// Removes the run's two files, the engine's "<measurement base>_out.cie"
// beside them and a "CamData.CIE" left in the temporary folder.
void removeProfilingTempFiles(const QString& measurementPath, const QString& devicePath);

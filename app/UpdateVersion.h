#pragma once
// What the update check makes of the service's answer: whether its version is
// newer than the installed one, and whether its download file name is one the
// program may append to the download address.

#include <QString>

namespace UpdateVersion {

// True when `latest` is a higher version than `installed`, compared number by
// number ("6.4.10" is newer than "6.4.3", "6.4" and "6.4.0" are the same). A
// text after the numbers ("6.5-rc1") is not compared; a `latest` that does
// not begin with a number is never newer.
bool isNewer(const QString& installed, const QString& latest);

// A file name, or a relative path of file names, of letters, digits and
// "._+~-": nothing that could leave the download address (no "..", no scheme,
// host, query or fragment). An empty name is plain (the address itself).
bool isPlainDownloadName(const QString& name);

} // namespace UpdateVersion

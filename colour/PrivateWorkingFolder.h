#pragma once
// One private working folder per user and process for the temporary files of
// profiling runs, quick profiles and logs. It is created fresh with
// mode 0700 under the system's temporary folder and removed when the process
// ends; a link or a foreign folder planted where it goes is refused, so no
// other user can read or replace what we write there.

#include <string>

// The folder's path, created on first use; empty when it cannot be made safely.
const std::string& privateWorkingFolder();

// `name` inside the working folder; empty when the folder is unavailable or
// the name is not a plain file name.
std::string workingFilePath(const std::string& name);

// A name unique to this process and call, "<stem>-<n><suffix>", for files that
// two overlapping runs could otherwise both write.
std::string uniqueWorkingFileName(const std::string& stem, const std::string& suffix);

// Creates (or validates) a private folder at exactly `path`: made with mode
// 0700, or, when it already exists, accepted only as a real folder owned by
// this user and closed to everybody else. Exposed for tests.
bool makePrivateFolder(const std::string& path, std::string* error = nullptr);

// Creates (or validates) a folder of ours that outlives the process, at
// exactly `path`: made with mode 0700, or, when it already exists, accepted
// as a real folder owned by this user that nobody else can write to, and
// closed to others' reading (Qt makes the program's cache folder readable
// to all for its QML cache). A link, a file or another user's folder is refused.
bool makeKeptFolder(const std::string& path, std::string* error = nullptr);

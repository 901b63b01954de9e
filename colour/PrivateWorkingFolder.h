#pragma once
// One private working folder per user and process for the temporary files of
// profiling runs, quick profiles and logs. It is created fresh with
// mode 0700 under the system's temporary folder and removed when the process
// ends; a link or a foreign folder planted where it goes is refused, so no
// other user can read or replace what we write there.
//
// A process that is killed, or ends at a second termination signal, or
// loses its power, leaves its folder behind. So the live process holds a
// lock on a file in its folder for as long as it runs (the system lets go of
// it when the process ends, however it ends), and the program removes, when
// it starts, the folders whose lock nobody holds. The lock, not the process
// number in the name, tells a folder in use: numbers are given out again.

#include <string>
#include <vector>

// The folder's path, created on first use; empty when it cannot be made safely.
const std::string& privateWorkingFolder();

// Makes the private working folder of this process below `base`,
// "ombrel-<uid>-<pid>", and takes its lock, held until the process ends.
// Empty when the folder cannot be made safely. privateWorkingFolder() calls it
// once, with the system's temporary folder; exposed for tests.
std::string makeLockedWorkingFolder(const std::string& base);

// Removes, below `base` (the system's temporary folder when empty), the
// working folders that this user's earlier runs left: only real folders
// (no links) owned by this user whose name is "ombrel-<uid>-<pid>" with this
// user's uid, never this process's own, and only when their lock is free -
// or, for a folder without a lock file (one being made this moment, or made
// by an older version of the program), when no process with that number
// runs. Links inside are removed, never followed. Returns the paths removed.
std::vector<std::string> removeStaleWorkingFolders(const std::string& base = std::string());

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

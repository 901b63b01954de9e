#pragma once
// Where the engine's profiles go and how they get there. A bare profile name
// goes into the output folder of its kind; a name with a folder is used as it
// stands. The file is replaced whole or not at all: writes go to a file
// beside the target, and only a close after writes that all succeeded puts it
// in place, so a failed or refused profile leaves the old file as it was.

#include <cstddef>
#include <memory>
#include <string>

// Output-folder kinds.
enum ProfileFolderKind {
    kProfileFolderSystem = 0, // the system colour folder
    kProfileFolderMonitor = 1,
    kProfileFolderEmulation = 2,
    kProfileFolderCamera = 3,
    kProfileFolderScanner = 4,
    kProfileFolderPrinter = 5,
    kProfileFolderColorSpace = 6,
    kProfileFolderVideo = 7,
};

// A profile file being written (the engine's stand-in for an open FILE*).
class ProfileOutputFile {
public:
    ProfileOutputFile();
    ~ProfileOutputFile(); // an open file that was not closed is discarded
    ProfileOutputFile(const ProfileOutputFile&) = delete;
    ProfileOutputFile& operator=(const ProfileOutputFile&) = delete;

    bool isOpen() const;
    const std::string& path() const { return path_; }

    // Appends bytes; false when the write fails. A failed write fails the file.
    bool write(const void* data, size_t size);
    bool failed() const { return failed_; }

    // Puts the file in place; false (and the old file kept) when a write
    // failed, nothing could be committed, or the file was not open.
    bool close();
    // Drops what was written; the old file stays.
    void discard();

private:
    friend int OpenProfileFile(ProfileOutputFile&, const char*, bool, int);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    bool failed_ = false;
};

// Opens `name` for writing: when `useFolder` is set and the name holds neither
// "\" nor "/", inside ProfileFolderForType(kind). 0 on success, 1 when the
// file cannot be opened (or a bare name is not a plain file name).
int OpenProfileFile(ProfileOutputFile& outFile, const char* name, bool useFolder, int kind);

// The output folder of a kind, ending in "/". Kind 0 is the system colour
// folder; kinds 1 to 7 are the program's profile folders in the machine-wide
// data folder, used when they accept a file, else the system colour folder.
// The kind folders are never created; the system colour folder is made when
// missing, as it always exists where the program came from.
std::string ProfileFolderForType(int kind);

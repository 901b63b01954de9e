#pragma once
// Faults the road puts in the program's way. A full disk is a file-size
// limit (testsupport::FileSizeLimit); a folder without write permission is
// this: its write bits taken away, and for root, whom permissions do not
// stop, the file system's immutable attribute.

#include <QString>

namespace road {

class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // Whether nothing can be written into the folder now; when not, why.
    bool active() const { return active_; }
    QString reason() const { return reason_; }

private:
    QString path_;
    bool active_ = false;
    bool immutable_ = false;
    unsigned oldMode_ = 0;
    QString reason_;
};

} // namespace road

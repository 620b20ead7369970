#pragma once

// A file that appears under its final name only when it is complete: bytes go
// to a temporary file beside the target, and commit() renames it into place.
// A sink destroyed without a successful commit removes its temporary file, so
// a failed or interrupted write never leaves a truncated file behind.

#include <fstream>
#include <string>

namespace fbx {

class FileSink {
public:
    FileSink() = default;
    ~FileSink();
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;

    // Creates the temporary file in the target's folder. False, with a reason
    // in errorText(), when the folder is missing or not writable.
    bool open(const std::string &path);
    bool isOpen() const;

    std::ostream &stream();

    // Flushes, closes and renames over the target (replacing an existing file).
    // False, with a reason in errorText(), when any write failed (disk full,
    // file-size limit) or the rename failed; the temporary file is removed then.
    bool commit();

    const std::string &errorText() const { return error_; }

private:
    std::string path_;
    std::string tempPath_;
    std::ofstream out_;
    std::string error_;
    bool open_ = false;
};

} // namespace fbx

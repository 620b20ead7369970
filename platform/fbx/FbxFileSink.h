#pragma once

// A file that appears under its final name only when it is complete: bytes go
// to a temporary file beside the target, and commit() renames it into place.
// A sink destroyed without a successful commit removes its temporary file, so
// a failed or interrupted write never leaves a truncated file behind.

#include "FbxFileBuffer.h"

#include <ostream>
#include <string>

namespace fbx {

class FileSink {
public:
    FileSink() = default;
    ~FileSink();
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;

    // Creates the temporary file in the target's folder. False, with a reason
    // in errorText(), when the folder is missing or not writable. Opening
    // again discards an earlier uncommitted temporary file.
    bool open(const std::string &path);
    bool isOpen() const;

    std::ostream &stream();

    // Flushes, closes and renames over the target (replacing an existing file).
    // False, with a reason in errorText(), when any write failed (disk full,
    // file-size limit) or the rename failed; the temporary file is removed then.
    bool commit();

    // The reason alone, e.g. "File too large", to follow the file's name.
    const std::string &errorText() const { return error_; }

private:
    void discard();

    std::string path_;
    std::string tempPath_;
    // The file buffer keeps the errno of a failed write, which std::ofstream
    // loses; the stream formats into it.
    FileBuffer buffer_;
    std::ostream out_{&buffer_};
    std::string error_;
    bool open_ = false;
};

} // namespace fbx

#pragma once

// A file that appears under its final name only when it is complete and on
// the disk: bytes go to a temporary file beside the target, and commit()
// syncs it, renames it into place and syncs the folder, so that neither a
// failed write nor a power cut leaves a truncated or empty file under the
// target's name. An earlier file under the target's name is never replaced:
// commit() first moves it aside (see MoveAside.h). A sink destroyed without a
// successful commit removes its temporary file.

#include "format/FbxFileBuffer.h"

#include <ostream>
#include <string>

namespace fbx {

class FileSink {
public:
    FileSink() = default;
    ~FileSink();
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;

    // Checks the target and creates the temporary file in its folder. False,
    // with a reason in errorText(), when the name is empty or names a folder,
    // when a read-only file holds the name (an operator protects a take that
    // way), or when the folder is missing or not writable. Opening again
    // discards an earlier uncommitted temporary file.
    bool open(const std::string &path);
    bool isOpen() const;

    std::ostream &stream();

    // Flushes, syncs and closes; moves an earlier file of the target's name
    // aside, renames the file into place and syncs the folder. False, with a
    // reason in errorText(), when any write failed (disk full, file-size
    // limit), the sync, the move aside or the rename failed; the temporary
    // file is removed then, and an earlier file that could not be moved keeps
    // its name untouched. When only the folder's sync fails the complete file
    // stays under its name, though the name may not survive a power cut.
    bool commit();

    // Where the last commit() moved an earlier file of the target's name;
    // empty when there was none.
    const std::string &movedAsideTo() const { return movedAsideTo_; }

    // Discards the temporary file without touching the target.
    void discard();

    // The reason alone, e.g. "File too large", to follow the file's name.
    const std::string &errorText() const { return error_; }

private:
    bool fail(int error);

    std::string path_;
    std::string folder_;
    std::string tempPath_;
    // The file buffer keeps the errno of a failed write, which std::ofstream
    // loses; the stream formats into it.
    FileBuffer buffer_;
    std::ostream out_{&buffer_};
    std::string error_;
    std::string movedAsideTo_;
    bool open_ = false;
};

} // namespace fbx

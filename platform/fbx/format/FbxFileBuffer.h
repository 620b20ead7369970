#pragma once

// An output stream buffer over a POSIX file descriptor with a large buffer.
// Unlike std::filebuf it keeps the errno of the first failed write or close,
// so a full disk or a file-size limit can be reported by its reason.

#include <streambuf>
#include <string>
#include <vector>

namespace fbx {

class FileBuffer : public std::streambuf {
public:
    static constexpr std::size_t kCapacity = 1 << 20;

    FileBuffer();
    ~FileBuffer() override;
    FileBuffer(const FileBuffer &) = delete;
    FileBuffer &operator=(const FileBuffer &) = delete;

    // Creates `path` (it must not exist yet). False with error() set on failure.
    bool create(const std::string &path);
    // Writes what is buffered and closes the file. False when any write or the
    // close failed; error() then holds the first failure's errno.
    bool close();
    // As close(), but first makes the disk hold the file's bytes, so that a
    // power cut after a rename cannot leave the name on an empty file.
    bool syncAndClose();
    bool isOpen() const { return fd_ >= 0; }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *data, std::streamsize size) override;
    int sync() override;

private:
    bool flushBuffer();
    bool writeAll(const char *data, std::size_t size);

    std::vector<char> buffer_;
    int fd_ = -1;
    int error_ = 0;
};

} // namespace fbx

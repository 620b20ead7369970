/*
 * A std::streambuf that buffers output in memory and writes it to a POSIX file descriptor. Every
 * way bytes leave the buffer (overflow, xsputn, sync, close) goes through flushBuffer and
 * writeAll, which keep the errno of the first failure in error_ and refuse all later writes.
 * create() must come before any write, since it opens the descriptor and sets the put area.
 * syncAndClose() flushes, calls the replaceable sync seam, then closes.
 */
#include "format/FbxFileBuffer.h"

#include "format/FbxFileSeams.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fbx {

FileBuffer::FileBuffer() : buffer_(kCapacity) {}

FileBuffer::~FileBuffer() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileBuffer::create(const std::string &path) {
    error_ = 0;
    // O_EXCL makes an existing path fail with EEXIST instead of being truncated.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    // The put area is set only once the file is open, so writes made before this have nowhere to
    // land in the buffer and fail in writeAll.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

bool FileBuffer::close() {
    // When already closed, this repeats the earlier outcome, so a second close after a failure
    // still returns false.
    if (fd_ < 0)
        return error_ == 0;
    flushBuffer();
    // The descriptor is closed even when the flush failed, so it never leaks; a flush error
    // recorded first wins over the close's.
    if (::close(fd_) != 0 && error_ == 0)
        error_ = errno;
    fd_ = -1;
    // With no put area, later writes reach overflow and fail there because fd_ is negative.
    setp(nullptr, nullptr);
    return error_ == 0;
}

bool FileBuffer::syncAndClose() {
    // The sync is attempted only after a successful flush.
    if (fd_ >= 0 && flushBuffer() && syncFunction()(fd_) != 0 && error_ == 0)
        error_ = errno;
    return close();
}

bool FileBuffer::writeAll(const char *data, std::size_t size) {
    // After the first failure nothing more is written: the file is lost anyway
    // and the first reason is the one worth reporting.
    if (error_ != 0 || fd_ < 0)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FileBuffer::flushBuffer() {
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    const bool ok = writeAll(pbase(), pending);
    // The put area is reset even after a failed write. Those bytes are dropped, and error_ keeps
    // every later write from reaching the file.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return ok;
}

FileBuffer::int_type FileBuffer::overflow(int_type c) {
    if (!flushBuffer())
        return traits_type::eof();
    // An EOF argument asks only for a flush.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FileBuffer::xsputn(const char *data, std::streamsize size) {
    const auto count = static_cast<std::size_t>(size);
    const auto room = static_cast<std::size_t>(epptr() - pptr());
    if (count <= room) {
        std::memcpy(pptr(), data, count);
        pbump(static_cast<int>(count));
        return size;
    }
    if (!flushBuffer())
        return 0;
    // After the flush the whole buffer is free. For example, with 300 bytes left, a 1000-byte
    // block first flushes, then is copied in.
    if (count < buffer_.size()) {
        std::memcpy(pptr(), data, count);
        pbump(static_cast<int>(count));
        return size;
    }
    // A block as large as the buffer goes straight to the file rather than
    // being copied through it.
    return writeAll(data, count) ? size : 0;
}

int FileBuffer::sync() {
    // Returning -1 makes the stream's flush set badbit.
    return flushBuffer() ? 0 : -1;
}

} // namespace fbx

#include "FbxFileSink.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace fbx {
namespace {

std::string reasonFor(int error) {
    return std::generic_category().message(error);
}

// Unique within the process by the counter and across processes by the pid,
// so two exports to the same name never share a temporary file.
std::string temporaryPathFor(const std::string &path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

} // namespace

FileSink::~FileSink() {
    discard();
}

bool FileSink::open(const std::string &path) {
    discard();
    path_ = path;
    tempPath_ = temporaryPathFor(path);
    error_.clear();
    out_.clear();
    if (!buffer_.create(tempPath_)) {
        error_ = reasonFor(buffer_.error());
        return false;
    }
    open_ = true;
    return true;
}

bool FileSink::isOpen() const {
    return open_;
}

std::ostream &FileSink::stream() {
    return out_;
}

bool FileSink::commit() {
    if (!open_) {
        if (error_.empty())
            error_ = "no file is open";
        return false;
    }
    out_.flush();
    const bool written = buffer_.close();
    open_ = false;
    if (!written || out_.fail()) {
        // A stream marked failed without a failed system call: the encoder
        // itself gave up.
        error_ = buffer_.error() != 0 ? reasonFor(buffer_.error()) : "write failed";
        std::remove(tempPath_.c_str());
        return false;
    }
    if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        error_ = reasonFor(errno);
        std::remove(tempPath_.c_str());
        return false;
    }
    return true;
}

void FileSink::discard() {
    if (!open_)
        return;
    buffer_.close();
    std::remove(tempPath_.c_str());
    open_ = false;
}

} // namespace fbx

#include "format/FbxFileSink.h"

#include "format/FbxFileSeams.h"

#include "MoveAside.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fbx {
namespace {

// Taken names are skipped; this many clashes in a row mean something other
// than chance is at work.
constexpr unsigned kTemporaryNameAttempts = 100;

std::string reasonFor(int error) {
    return std::generic_category().message(error);
}

// The folder part of `path` with its trailing slash, "" for a bare name.
std::string folderPrefixOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// 0 when `path` may become the file, else the errno a writer opening it
// would meet. A read-only file is one an operator protects, name and all, and
// the rename would fail only at the end on a folder; both are refused before
// anything is written. Write bits are checked as well as access(): a
// privileged process may write anything.
int targetProblem(const std::string &path) {
    if (path.empty())
        return ENOENT;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0; // a new file; its folder is checked by creating the temporary one
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    if (::access(path.c_str(), W_OK) != 0)
        return errno;
    return 0;
}

int syncFolder(const std::string &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = syncFunction()(fd) != 0 ? errno : 0;
    ::close(fd);
    return error;
}

} // namespace

FileSink::~FileSink() {
    discard();
}

bool FileSink::fail(int error) {
    error_ = reasonFor(error);
    return false;
}

bool FileSink::open(const std::string &path) {
    discard();
    path_ = path;
    error_.clear();
    movedAsideTo_.clear();
    out_.clear();
    if (const int problem = targetProblem(path))
        return fail(problem);
    const std::string prefix = folderPrefixOf(path);
    folder_ = prefix.empty() ? std::string(".") : prefix;
    for (unsigned attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        tempPath_ = prefix + temporaryNameFunction()(attempt);
        if (buffer_.create(tempPath_)) {
            open_ = true;
            return true;
        }
        if (buffer_.error() != EEXIST)
            break;
    }
    return fail(buffer_.error());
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
    const bool written = buffer_.syncAndClose();
    open_ = false;
    if (!written || out_.fail()) {
        // A stream marked failed without a failed system call: the encoder
        // itself gave up.
        error_ = buffer_.error() != 0 ? reasonFor(buffer_.error()) : "write failed";
        std::remove(tempPath_.c_str());
        return false;
    }
    // Checked at the last moment, so that a failed write leaves an earlier
    // file where it was.
    const files::MoveAsideResult aside = files::moveEarlierFileAside(path_);
    if (!aside.ok) {
        error_ = aside.error;
        std::remove(tempPath_.c_str());
        return false;
    }
    movedAsideTo_ = aside.movedTo;
    if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        std::remove(tempPath_.c_str());
        return fail(error);
    }
    if (const int error = syncFolder(folder_))
        return fail(error);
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

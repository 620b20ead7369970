#include "MoveAside.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace files {
namespace {

// 0, or the errno of the failed move. EEXIST: `to` is taken; neither name
// has changed then.
int moveWithoutReplacing(const std::string &from, const std::string &to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Older kernels and some file systems know no such rename; a hard link
    // refuses a taken name just the same.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str()); // the file keeps its first name, as before
        return error;
    }
    return 0;
}

// "<stem>.previous-N<extension>", the extension taken from the last dot of
// the file's own name (none for "notes" or ".hidden").
std::string previousName(const std::string &path, unsigned long number) {
    const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    return path.substr(0, dot) + ".previous-" + std::to_string(number) + path.substr(dot);
}

MoveAsideResult failure(int error) {
    MoveAsideResult result;
    result.ok = false;
    result.error = "cannot move the earlier file aside: " + std::generic_category().message(error);
    return result;
}

} // namespace

MoveAsideResult moveEarlierFileAside(const std::string &path) {
    for (unsigned long number = 1;; ++number) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT ? MoveAsideResult{} : failure(errno);
        if (S_ISDIR(info.st_mode))
            return {}; // no earlier file; writing over a folder fails on its own
        const std::string candidate = previousName(path, number);
        const int error = moveWithoutReplacing(path, candidate);
        if (error == 0) {
            MoveAsideResult result;
            result.movedTo = candidate;
            return result;
        }
        if (error == ENOENT)
            continue; // gone meanwhile: looked at again above
        if (error != EEXIST)
            return failure(error);
    }
}

std::string movedAsideLine(const std::string &path, const std::string &movedTo) {
    return "moved aside: " + path + " -> " + movedTo;
}

} // namespace files

#include "FifoInputReader.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// One write per line, text and line end together, so lines of other threads never cut into it.
void writeErrorLine(const std::string &text) {
    const std::string line = text + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void refuse(const std::string &path, const std::string &reason) {
    writeErrorLine("Virtual board: refused \"" + path + "\": " + reason +
                   "; going on without a board.");
}

std::string errorText(int error) {
    return std::generic_category().message(error);
}

// Why the opened file may not drive the board; null when it may.
const char *untrustedReason(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return "its status cannot be read";
    if (!S_ISFIFO(status.st_mode))
        return "it is not a FIFO";
    if (status.st_uid != ::geteuid())
        return "it belongs to another user";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "group or others may write to it";
    return nullptr;
}

void reportIgnoredLine() {
    writeErrorLine("Virtual board: ignored a line that is not \"index state\".");
}

} // namespace

FifoInputReader::FifoInputReader(ChangeHandler onChange) : onChange(std::move(onChange)) {}

FifoInputReader::~FifoInputReader() {
    if (thread.joinable()) {
        const char stop = 0;
        while (::write(wakeFds[1], &stop, 1) < 0 && errno == EINTR) {
        }
        thread.join();
    }
    closeAll();
}

bool FifoInputReader::start(const std::string &path) {
    if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
        refuse(path, "no FIFO can be made there (" + errorText(errno) + ")");
        return false;
    }
    // Read-only, so the last writer's close is seen; non-blocking, so the open does not wait for
    // a writer. Whatever the path names, only the file actually opened is checked and used.
    fifoFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fifoFd < 0) {
        refuse(path, errno == ELOOP ? std::string("it is a symbolic link")
                                    : "it cannot be opened (" + errorText(errno) + ")");
        return false;
    }
    if (const char *reason = untrustedReason(fifoFd)) {
        closeAll();
        refuse(path, reason);
        return false;
    }
    if (::pipe2(wakeFds, O_CLOEXEC) != 0) {
        const int error = errno;
        closeAll();
        refuse(path, "it cannot be read (" + errorText(error) + ")");
        return false;
    }
    try {
        thread = std::thread(&FifoInputReader::run, this);
    } catch (const std::system_error &failure) {
        closeAll();
        refuse(path, "it cannot be read (" + errorText(failure.code().value()) + ")");
        return false;
    }
    return true;
}

void FifoInputReader::run() {
    InputLineReader lines;
    const auto onLine = [this](const std::optional<InputChange> &change) {
        if (change)
            onChange(*change);
        else
            reportIgnoredLine();
    };
    char buffer[4096];
    for (;;) {
        pollfd watched[2] = {{fifoFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            writeErrorLine("Virtual board: waiting for input failed: " + errorText(errno));
            return;
        }
        if (watched[1].revents != 0)
            return;
        if ((watched[0].revents & (POLLERR | POLLNVAL)) != 0) {
            writeErrorLine("Virtual board: the FIFO can no longer be read.");
            return;
        }
        // One read per wake-up: poll() reports what is left at once, and a writer that never
        // pauses cannot keep the stop request waiting.
        const ssize_t count = ::read(fifoFd, buffer, sizeof buffer);
        if (count > 0) {
            lines.feed(std::string_view(buffer, static_cast<std::size_t>(count)), onLine);
        } else if (count == 0) {
            // Every writer has closed: what the last one left unfinished was its own line.
            lines.endOfInput(onLine);
            if (!reopen()) {
                writeErrorLine("Virtual board: the FIFO can no longer be read.");
                return;
            }
        }
    }
}

// A FIFO whose writers have all closed reports that end to poll() for as long as it stays open;
// a fresh open waits for the next writer. It is made through the open descriptor, not the path,
// so it is the same checked FIFO whatever the path names by now, and the old descriptor is closed
// only afterwards, so a writer never finds the FIFO without a reader.
bool FifoInputReader::reopen() {
    const std::string self = "/proc/self/fd/" + std::to_string(fifoFd);
    const int fresh = ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fresh < 0)
        return false;
    ::close(fifoFd);
    fifoFd = fresh;
    return true;
}

void FifoInputReader::closeAll() {
    for (int *fd : {&fifoFd, &wakeFds[0], &wakeFds[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

#include "FifoInputReader.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

bool isFifo(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

void reportIgnoredLine() {
    std::fputs("Virtual board: ignored a line that is not \"index state\".\n", stderr);
    std::fflush(stderr);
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
    // Only the user who runs the program may drive its board.
    if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode))
        return false;
    // Opening for writing too keeps the FIFO from ever reporting an end when writers come and go,
    // and makes the open itself return at once instead of waiting for a writer.
    fifoFd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fifoFd < 0 || !isFifo(fifoFd) || ::pipe2(wakeFds, O_CLOEXEC) != 0) {
        closeAll();
        return false;
    }
    try {
        thread = std::thread(&FifoInputReader::run, this);
    } catch (const std::system_error &) {
        closeAll();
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
            std::perror("Virtual board: waiting for input failed");
            return;
        }
        if (watched[1].revents != 0)
            return;
        if ((watched[0].revents & (POLLERR | POLLNVAL)) != 0) {
            std::fputs("Virtual board: the FIFO can no longer be read.\n", stderr);
            return;
        }
        // One read per wake-up: poll() reports what is left at once, and a writer that never
        // pauses cannot keep the stop request waiting.
        const ssize_t count = ::read(fifoFd, buffer, sizeof buffer);
        if (count > 0)
            lines.feed(std::string_view(buffer, static_cast<std::size_t>(count)), onLine);
    }
}

void FifoInputReader::closeAll() {
    for (int *fd : {&fifoFd, &wakeFds[0], &wakeFds[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

/*
 * Redirects the given descriptor to an unlinked temporary file until finish() or destruction. Both
 * stdout and stderr buffers are flushed at each switch, and the saved duplicate restores the
 * original target.
 */
#include "StreamCapture.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

static void flushConsole() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

StreamCapture::StreamCapture(int fd) : capturedFd(fd) {
    flushConsole();
    char name[] = "/tmp/stream-capture-XXXXXX";
    fileFd = ::mkstemp(name);
    if (fileFd < 0)
        return;
    ::unlink(name);
    savedFd = ::dup(capturedFd);
    if (savedFd >= 0)
        ::dup2(fileFd, capturedFd);
}

StreamCapture::~StreamCapture() {
    finish();
    if (fileFd >= 0)
        ::close(fileFd);
}

QByteArray StreamCapture::peek() const {
    QByteArray written;
    if (fileFd < 0)
        return written;
    char chunk[65536];
    off_t offset = 0;
    // pread reads from explicit offsets without moving the offset that redirected writes share, so
    // peeking mid-capture does not disturb later output.
    for (ssize_t n; (n = ::pread(fileFd, chunk, sizeof chunk, offset)) > 0; offset += n)
        written.append(chunk, int(n));
    return written;
}

// savedFd is cleared after restoring, so a second call, including the destructor's, returns empty
// and restores nothing.
QByteArray StreamCapture::finish() {
    if (savedFd < 0)
        return {};
    flushConsole();
    ::dup2(savedFd, capturedFd);
    ::close(savedFd);
    savedFd = -1;
    return peek();
}

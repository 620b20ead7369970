/*
 * Points file descriptor 2 at an unlinked temporary file for the object's lifetime and puts the
 * saved descriptor back afterwards; peek rereads that file with pread, so the write offset is
 * never moved.
 */
#include "StderrCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StderrCapture::StderrCapture() {
    // Flushing first sends text already buffered in stderr to the old target, not into the
    // capture.
    std::fflush(stderr);
    char name[] = "/tmp/stderr-capture-XXXXXX";
    fileFd = ::mkstemp(name);
    if (fileFd < 0)
        return;
    ::unlink(name);
    savedFd = ::dup(STDERR_FILENO);
    if (savedFd >= 0)
        ::dup2(fileFd, STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    if (savedFd >= 0) {
        ::dup2(savedFd, STDERR_FILENO);
        ::close(savedFd);
    }
    if (fileFd >= 0)
        ::close(fileFd);
}

QByteArray StderrCapture::peek() const {
    QByteArray written;
    if (fileFd < 0)
        return written;
    char chunk[65536];
    off_t offset = 0;
    for (ssize_t n; (n = ::pread(fileFd, chunk, sizeof chunk, offset)) > 0; offset += n)
        written.append(chunk, int(n));
    return written;
}

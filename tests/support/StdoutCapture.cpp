/*
 * Redirects descriptor 1 to an unlinked temporary file for the object's lifetime, so the file
 * disappears once closed. Buffered iostream and stdio output is flushed before redirecting and
 * before restoring, so it lands on the correct side.
 */
#include "StdoutCapture.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

static void flushStdout() {
    std::cout.flush();
    std::fflush(stdout);
}

StdoutCapture::StdoutCapture() {
    flushStdout();
    char name[] = "/tmp/stdout-capture-XXXXXX";
    fileFd = ::mkstemp(name);
    // If no temporary file can be made, nothing is redirected and peek() answers empty.
    if (fileFd < 0)
        return;
    ::unlink(name);
    savedFd = ::dup(STDOUT_FILENO);
    if (savedFd >= 0)
        ::dup2(fileFd, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    finish();
    if (fileFd >= 0)
        ::close(fileFd);
}

QByteArray StdoutCapture::peek() const {
    QByteArray written;
    if (fileFd < 0)
        return written;
    char chunk[65536];
    off_t offset = 0;
    // pread leaves the shared file offset alone, so output keeps appending while a peek runs.
    for (ssize_t n; (n = ::pread(fileFd, chunk, sizeof chunk, offset)) > 0; offset += n)
        written.append(chunk, int(n));
    return written;
}

QByteArray StdoutCapture::finish() {
    if (savedFd < 0)
        return {};
    flushStdout();
    ::dup2(savedFd, STDOUT_FILENO);
    ::close(savedFd);
    savedFd = -1;
    return peek();
}

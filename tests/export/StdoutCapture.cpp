/*
 * Redirects descriptor 1 into a temporary file while the object lives, then finish restores the
 * saved descriptor and returns the file's bytes.
 */
#include "StdoutCapture.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

static void flushStdout() {
    std::cout.flush();
    std::fflush(stdout);
}

StdoutCapture::StdoutCapture() {
    flushStdout();
    if (!file_.open())
        return;
    savedStdout_ = ::dup(STDOUT_FILENO);
    if (savedStdout_ >= 0)
        ::dup2(file_.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    finish();
}

QByteArray StdoutCapture::finish() {
    if (savedStdout_ < 0)
        return {};
    flushStdout();
    ::dup2(savedStdout_, STDOUT_FILENO);
    ::close(savedStdout_);
    // Marks the capture as ended, so the destructor's later call to finish returns an empty array.
    savedStdout_ = -1;
    file_.seek(0);
    return file_.readAll();
}

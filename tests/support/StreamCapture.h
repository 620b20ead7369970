#pragma once

// Captures everything written to one file descriptor while it lives: standard output or standard
// error, so a test can compare each console stream's bytes exactly. C stdio and iostreams are
// flushed on the way in and out.

#include <QByteArray>

class StreamCapture {
public:
    explicit StreamCapture(int fd);
    ~StreamCapture();
    StreamCapture(const StreamCapture &) = delete;
    StreamCapture &operator=(const StreamCapture &) = delete;

    // Restores the stream (once) and answers everything written meanwhile.
    QByteArray finish();
    // What was written so far, while the capture goes on.
    QByteArray peek() const;

private:
    int capturedFd;
    int savedFd = -1;
    int fileFd = -1;
};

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
    // What has reached the file descriptor so far, while the capture goes on. Nothing is flushed
    // first, so output still held in a stream's buffer is missing: tests of code that must flush
    // its lines compare this.
    QByteArray peek() const;

private:
    int capturedFd;
    int savedFd = -1;
    int fileFd = -1;
};

#pragma once

// Captures everything written to standard output (file descriptor 1) while it
// lives, so a test can compare the console bytes exactly. C stdio and
// iostreams are flushed on the way in and out, so nothing written before leaks
// in and nothing written inside stays buffered.

#include <QByteArray>

class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Restores standard output (once) and answers everything written meanwhile.
    QByteArray finish();
    // What has reached standard output so far, while the capture goes on. Nothing is flushed
    // first, so output still held in a stream's buffer is missing: tests of code that must flush
    // its lines compare this.
    QByteArray peek() const;

private:
    int savedFd = -1;
    int fileFd = -1;
};

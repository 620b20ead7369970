#pragma once

// Captures everything written to standard error (file descriptor 2) while it lives, like
// StdoutCapture does for standard output, so a test can count the board layer's complaint lines.

#include <QByteArray>

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // What was written so far, while the capture goes on.
    QByteArray peek() const;

private:
    int savedFd = -1;
    int fileFd = -1;
};

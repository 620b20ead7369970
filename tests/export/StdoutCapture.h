#pragma once

// Captures everything written to standard output (file descriptor 1) while it
// lives, so a test can compare the console bytes exactly. Both C stdio and
// iostreams are flushed on the way in and out, so nothing written before
// leaks in and nothing written inside stays buffered.

#include <QByteArray>
#include <QTemporaryFile>

class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Ends the capture (once) and returns the bytes written meanwhile.
    QByteArray finish();

private:
    QTemporaryFile file_;
    int savedStdout_ = -1;
};

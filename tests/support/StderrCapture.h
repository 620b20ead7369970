#pragma once

// Captures everything written to standard error (file descriptor 2) while it lives, so a test
// can count the board layer's complaint lines; see StreamCapture.

#include "StreamCapture.h"

#include <unistd.h>

class StderrCapture : public StreamCapture {
public:
    StderrCapture() : StreamCapture(STDERR_FILENO) {}
};

#pragma once

// Captures everything written to standard output (file descriptor 1) while it lives, so a test
// can compare the console bytes exactly; see StreamCapture.

#include "StreamCapture.h"

#include <unistd.h>

class StdoutCapture : public StreamCapture {
public:
    StdoutCapture() : StreamCapture(STDOUT_FILENO) {}
};

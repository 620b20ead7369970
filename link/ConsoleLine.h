#pragma once

// One status line of the tracking link on standard output: the function's name with its
// colon and blank, then the status text; flushed at once.
void printStatusLine(const char *prefix, int status);

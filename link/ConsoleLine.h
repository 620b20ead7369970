#pragma once

#include <cstdint>

// One line of the tracking link on standard output: a prefix (a function's name with its colon
// and blank) and a text, then, for a line that stands for several, " (repeated N times)";
// written in one piece and flushed at once.
void printConsoleLine(const char *prefix, const char *text, std::uint64_t times = 1);

#pragma once

#include <cstdio>
#include <string>

// Writes the text and its line end in one write, then flushes: the card's thread, the board's
// thread and the GUI thread share the console, and a line written in pieces could be split by
// theirs. Standard error is unbuffered, so without the one write it would go out in two.
void writeWholeLine(std::FILE *stream, const std::string &text);

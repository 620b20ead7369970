#pragma once

#include <cstdio>
#include <string>

// The card's thread, the board's thread and the GUI thread share the console, and a line written
// in pieces could be split by theirs; standard error is unbuffered, so a line written in two calls
// goes out in two writes. These write a text in one call and flush it at once.

// The text exactly as given, for a line that ends later (or a text that holds several lines).
void writeAtOnce(std::FILE *stream, const std::string &text);

// The text and its line end.
void writeWholeLine(std::FILE *stream, const std::string &text);

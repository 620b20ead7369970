#pragma once

// Names that the capture card hands out are zero-terminated 16-bit strings; the console takes
// UTF-8. A unit outside a valid surrogate pair becomes U+FFFD, so a broken name still
// prints as valid text.

#include <string>

std::string utf8FromWideName(const char16_t *name);

// How many characters (code points) the UTF-8 text shows, for padding it in a column.
std::size_t characterCount(const std::string &utf8);

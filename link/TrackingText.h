#pragma once

// Readers of the text bodies of tracking datagrams. Numbers are read the way the scanf
// family reads them, but always with "." as the decimal point and never past the body's end,
// whatever the process locale: nothing here touches the C library's number conversions.

#include "TrackingRecords.h"

#include <cstddef>

// A position in a text body that must not be read at or beyond end.
struct TextCursor {
    const char *next;
    const char *end;
};

// Moves the cursor over count whitespace-separated tokens; true when all of them were found.
bool skipTokens(TextCursor &cursor, int count);

// The text is the body of a datagram (from offset 8), length bytes long; it ends at its first
// zero byte, if it has one. On a well-formed text both answer true and fill the record; on any
// other they answer false and leave the record untouched.
bool vkxParseParamsText(const char *body, std::size_t length, vkxCameraParams *params);
bool vkxParseConstantsText(const char *body, std::size_t length, vkxCameraConstants *constants);

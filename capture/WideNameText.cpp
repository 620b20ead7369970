/*
 * Converts zero-terminated UTF-16 names to UTF-8 one code unit at a time, joining each valid
 * surrogate pair into one code point and turning any lone surrogate into U+FFFD, and counts the
 * code points of UTF-8 text by its lead bytes.
 */
#include "WideNameText.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Encodes in one to four bytes chosen by range; for example U+00E9 is below 0x800 and gives 0xC3
// then 0xA9.
void appendUtf8(std::string &text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text += char(codePoint);
    } else if (codePoint < 0x800) {
        text += char(0xC0 | (codePoint >> 6));
        text += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += char(0xE0 | (codePoint >> 12));
        text += char(0x80 | ((codePoint >> 6) & 0x3F));
        text += char(0x80 | (codePoint & 0x3F));
    } else {
        text += char(0xF0 | (codePoint >> 18));
        text += char(0x80 | ((codePoint >> 12) & 0x3F));
        text += char(0x80 | ((codePoint >> 6) & 0x3F));
        text += char(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

std::string utf8FromWideName(const char16_t *name) {
    std::string text;
    if (!name)
        return text;
    for (const char16_t *unit = name; *unit != u'\0'; ++unit) {
        // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHighSurrogate(unit[0]) && isLowSurrogate(unit[1])) {
            // unit[1] is read only after unit[0] proved not to be the terminator.
            appendUtf8(text, 0x10000 + ((char32_t(unit[0]) - 0xD800) << 10) +
                                 (char32_t(unit[1]) - 0xDC00));
            ++unit;
        } else if (isHighSurrogate(*unit) || isLowSurrogate(*unit)) {
            appendUtf8(text, kReplacement);
        } else {
            appendUtf8(text, *unit);
        }
    }
    return text;
}

// Counts every byte that is not a continuation byte (10xxxxxx), so each code point counts once
// whatever its length.
std::size_t characterCount(const std::string &utf8) {
    std::size_t count = 0;
    for (const char byte : utf8)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    return count;
}

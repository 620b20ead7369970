/*
 * Each text goes out in one fwrite followed by a flush; writeWholeLine appends the newline first.
 */
#include "WholeLine.h"

void writeAtOnce(std::FILE *stream, const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

void writeWholeLine(std::FILE *stream, const std::string &text) {
    writeAtOnce(stream, text + '\n');
}

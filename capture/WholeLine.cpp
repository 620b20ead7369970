#include "WholeLine.h"

void writeWholeLine(std::FILE *stream, const std::string &text) {
    const std::string line = text + '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

#include "ConsoleLine.h"

#include <charconv>
#include <cstdio>
#include <string>

void printConsoleLine(const char *prefix, const char *text, std::uint64_t times) {
    // The whole line goes out in one write: the capture card's and the input board's threads
    // print on the same console, and a line written piecemeal could be cut by one of theirs.
    std::string line(prefix);
    line += text;
    if (times > 1) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, times).ptr;
        line += " (repeated ";
        line.append(digits, end);
        line += " times)";
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

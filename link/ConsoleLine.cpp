#include "ConsoleLine.h"

#include <charconv>
#include <cstdio>

void printConsoleLine(const char *prefix, const char *text, std::uint64_t times) {
    std::fputs(prefix, stdout);
    std::fputs(text, stdout);
    if (times > 1) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, times).ptr;
        std::fputs(" (repeated ", stdout);
        std::fwrite(digits, 1, static_cast<std::size_t>(end - digits), stdout);
        std::fputs(" times)", stdout);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

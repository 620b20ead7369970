/*
 * Splits a byte stream into newline-ended lines and parses each one as two decimal integers, index
 * then state, separated by spaces or tabs. feed keeps an unfinished tail in pending between calls
 * and drops a line that grows past maxLineLength. endOfInput refuses whatever tail is left.
 */
#include "InputLineReader.h"

#include <charconv>
#include <system_error>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

const char *skipBlanks(const char *p, const char *end) {
    while (p != end && isBlank(*p))
        ++p;
    return p;
}

} // namespace

std::optional<InputChange> parseInputLine(std::string_view line) {
    // A CRLF line end leaves its '\r' here; stripping it lets "1 1\r" parse.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const char *p = line.data();
    const char *const end = p + line.size();

    // from_chars reads plain decimal digits whatever the locale, and refuses values out of range.
    InputChange change;
    p = skipBlanks(p, end);
    auto read = std::from_chars(p, end, change.index);
    // At least one blank must follow the index, so "11" alone or "1x 1" is refused.
    if (read.ec != std::errc() || read.ptr == end || !isBlank(*read.ptr))
        return std::nullopt;
    p = skipBlanks(read.ptr, end);
    read = std::from_chars(p, end, change.state);
    if (read.ec != std::errc())
        return std::nullopt;
    if (skipBlanks(read.ptr, end) != end)
        return std::nullopt;
    return change;
}

void InputLineReader::feed(std::string_view bytes, const LineHandler &onLine) {
    while (!bytes.empty()) {
        const std::size_t lineEnd = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, lineEnd);
        if (!overlong) {
            if (pending.size() + piece.size() > maxLineLength) {
                // The rest of this line is now discarded up to its newline, which then reports one
                // refused line.
                overlong = true;
                pending.clear();
            } else {
                pending.append(piece);
            }
        }
        if (lineEnd == std::string_view::npos)
            return;
        onLine(overlong ? std::nullopt : parseInputLine(pending));
        pending.clear();
        overlong = false;
        bytes.remove_prefix(lineEnd + 1);
    }
}

void InputLineReader::endOfInput(const LineHandler &onLine) {
    if (pending.empty() && !overlong)
        return;
    pending.clear();
    overlong = false;
    onLine(std::nullopt);
}

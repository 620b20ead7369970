#pragma once

// Turns the bytes written to the virtual board's FIFO into input changes: one line "index state"
// each, two decimal integers separated by blanks or tabs. Lines are bounded, so a writer that
// never ends its line costs a fixed amount of memory; such a line is refused once it ends.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct InputChange {
    int index = 0;
    int state = 0;
};

// The change a whole line (without its line end) describes, or nothing when it is not two
// integers within the range of int. A carriage return before the line end is allowed.
std::optional<InputChange> parseInputLine(std::string_view line);

class InputLineReader {
public:
    static constexpr std::size_t maxLineLength = 256;

    using LineHandler = std::function<void(const std::optional<InputChange> &change)>;

    // Calls onLine once for every line that the bytes end, in order; an unfinished line waits
    // for the next bytes.
    void feed(std::string_view bytes, const LineHandler &onLine);

    // The writer has gone: a line it left unfinished is refused (onLine with nothing) rather than
    // completed by the next writer's bytes. Nothing is called when no line was begun.
    void endOfInput(const LineHandler &onLine);

private:
    std::string pending;
    bool overlong = false; // the pending line outgrew maxLineLength; the rest is dropped
};

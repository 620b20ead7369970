#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Keeps the tracking link's console readable whatever arrives: a line (the same prefix and
// text) is printed at once the first time, and after that at most once a second, standing for
// every time it came meanwhile. A redirected console then grows by a few lines a second even
// while a receiver fails on every pass or a sender floods the port with bad datagrams.
class RepeatedLineLimiter {
public:
    // Milliseconds on a clock that never goes back; tests pass one they move by hand.
    using Clock = std::function<std::int64_t()>;
    static std::int64_t steadyMilliseconds();

    explicit RepeatedLineLimiter(Clock clock = steadyMilliseconds);

    // The line came times more times. Prefix and text must outlive the limiter (literals and
    // status texts).
    void print(const char *prefix, const char *text, std::uint64_t times = 1);
    // Prints the lines held back for a second or more; called once a pass, so a count is
    // reported even when its line stops coming.
    void printDue();

private:
    struct Line {
        const char *prefix;
        const char *text;
        std::int64_t printedAt; // milliseconds
        std::uint64_t heldBack; // times it came since it was last printed
    };
    Line *find(const char *prefix, const char *text);
    void printHeldBack(Line &line, std::int64_t now);

    Clock clock;
    std::vector<Line> lines; // one per distinct line; the link has a handful of them
};

/*
 * Prints each distinct prefix and text pair through printConsoleLine, matching lines by their
 * string contents, and keeps for each one when it was last printed and how many times came since.
 * print chooses between printing now and holding back; printDue prints the counts held back for a
 * second or more.
 */
#include "RepeatedLineLimiter.h"

#include "ConsoleLine.h"

#include <chrono>
#include <cstring>

namespace {
constexpr std::int64_t quietMilliseconds = 1000;
}

std::int64_t RepeatedLineLimiter::steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

RepeatedLineLimiter::RepeatedLineLimiter(Clock clock) : clock(std::move(clock)) {}

RepeatedLineLimiter::Line *RepeatedLineLimiter::find(const char *prefix, const char *text) {
    for (Line &line : lines)
        if (std::strcmp(line.prefix, prefix) == 0 && std::strcmp(line.text, text) == 0)
            return &line;
    return nullptr;
}

void RepeatedLineLimiter::printHeldBack(Line &line, std::int64_t now) {
    printConsoleLine(line.prefix, line.text, line.heldBack);
    line.printedAt = now;
    line.heldBack = 0;
}

void RepeatedLineLimiter::print(const char *prefix, const char *text, std::uint64_t times) {
    if (times == 0)
        return;
    const std::int64_t now = clock();
    Line *line = find(prefix, text);
    // An unseen line prints at once; any extra times in the same call are held back, so times 3
    // prints once and owes 2.
    if (!line) {
        lines.push_back({prefix, text, now, 0});
        line = &lines.back();
    } else if (line->heldBack == 0 && now - line->printedAt >= quietMilliseconds) {
        line->printedAt = now; // quiet for a second: a fresh first time
    } else {
        // Within the quiet second, or while a count is still owed, the times are added; once a
        // second has passed the whole count prints as one line, so 5 held back plus 1 more prints
        // "repeated 6 times".
        line->heldBack += times;
        if (now - line->printedAt >= quietMilliseconds)
            printHeldBack(*line, now);
        return;
    }
    printConsoleLine(prefix, text);
    line->heldBack = times - 1;
}

void RepeatedLineLimiter::printDue() {
    if (lines.empty())
        return;
    const std::int64_t now = clock();
    for (Line &line : lines)
        if (line.heldBack > 0 && now - line.printedAt >= quietMilliseconds)
            printHeldBack(line, now);
}

// Any byte string as what a writer puts into the virtual board's FIFO before it closes, arriving in
// two reads split where the first byte says: every line end, and an unfinished line at the
// writer's close, gives exactly one answer, whatever the pieces, and a change read from a line
// reads the same from its own plain spelling.

#include "InputLineReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);

    std::size_t answers = 0;
    InputLineReader reader;
    const auto check = [&answers](const std::optional<InputChange> &change) {
        ++answers;
        if (!change)
            return;
        const std::string plain =
            std::to_string(change->index) + " " + std::to_string(change->state);
        const std::optional<InputChange> again = parseInputLine(plain);
        if (!again || again->index != change->index || again->state != change->state)
            std::abort();
    };
    reader.feed(bytes.substr(0, split), check);
    reader.feed(bytes.substr(split), check);
    reader.endOfInput(check);

    const bool unfinished = !bytes.empty() && bytes.back() != '\n';
    if (answers != static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
                       (unfinished ? 1 : 0))
        std::abort();
    return 0;
}

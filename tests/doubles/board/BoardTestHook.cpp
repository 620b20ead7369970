#include "BoardTestHook.h"

#include "BoardStatusText.h"
#include "ScriptedBoardLibrary.h"

#include <set>

namespace boardtest {

void installScriptedBoards(const ScriptedBoard &script) {
    ScriptedBoardLibrary &library = ScriptedBoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    library.script = script;
}

bool failDescriptionLookup(int code, int status) {
    ScriptedBoardLibrary &library = ScriptedBoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    std::map<int, int> failing = library.failingDescriptions;
    failing[code] = status;
    // The lookups made in turn from `code` on, each for the status the one before failed with,
    // until one works. The lookups set before form no loop, so a loop would pass through `code`.
    std::set<int> looked;
    for (int next = code; next != PHIDGET_STATUS_OK;) {
        if (!looked.insert(next).second)
            return false;
        const auto found = failing.find(next);
        const char *text = nullptr;
        next = found != failing.end() ? found->second : describeBoardStatus(next, &text);
    }
    library.failingDescriptions = std::move(failing);
    return true;
}

void resetBoardLibrary() {
    ScriptedBoardLibrary &library = ScriptedBoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    library.script.reset();
    library.failingDescriptions.clear();
    library.calls.clear();
}

std::vector<BoardCall> recordedCalls() {
    ScriptedBoardLibrary &library = ScriptedBoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    return library.calls;
}

PhidgetKitHandle lastCreatedBoard() {
    ScriptedBoardLibrary &library = ScriptedBoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    return library.lastCreated;
}

bool fireInputChange(PhidgetKitHandle kit, int index, int state) {
    return kit != nullptr && static_cast<ScriptedBoardHandle *>(kit)->fire(index, state);
}

} // namespace boardtest

/*
 * Test hooks that set or read the board library's state under its mutex, or drive a board through
 * its handle without that mutex.
 */
#include "BoardTestHook.h"

#include "BoardLibrary.h"

namespace boardtest {

void installScriptedBoards(const ScriptedBoard &script) {
    BoardLibrary &library = BoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    library.script = script;
}

// A later call for the same code replaces the status stored before.
void failDescriptionLookup(int code, int status) {
    BoardLibrary &library = BoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    library.failingDescriptions[code] = status;
}

void resetBoardLibrary() {
    BoardLibrary &library = BoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    // Clears only the script and the failing lookups: the boards and lastCreated stay.
    library.script.reset();
    library.failingDescriptions.clear();
}

PhidgetKitHandle lastCreatedBoard() {
    BoardLibrary &library = BoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    return library.lastCreated;
}

bool fireInputChange(PhidgetKitHandle kit, int index, int state) {
    // A null handle answers false; otherwise the board's deliver decides.
    return kit != nullptr && kit->deliver(index, state);
}

bool handlerChangeInProgress(PhidgetKitHandle kit) {
    return kit != nullptr && kit->handlerChangesInProgress.load() > 0;
}

} // namespace boardtest

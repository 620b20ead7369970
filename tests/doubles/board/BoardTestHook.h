#pragma once

// In-process control of the scripted board library: boards that follow a script, description
// lookups that fail, and input changes fired from the caller's thread as the library's own thread
// would deliver them.

#include "PhidgetApi.h"

#include <string>
#include <vector>

namespace boardtest {

// One call of the library, with what was passed.
struct BoardCall {
    std::string function;
    PhidgetKitHandle kit = nullptr; // the handle passed; for a creation, the handle it made
    PhidgetInputChangeHandler handler = nullptr;
    void *userPtr = nullptr;
    int number = 0; // the serial number, the milliseconds or the status code passed
};

struct ScriptedBoard {
    int createStatus = PHIDGET_STATUS_OK; // anything else: creation fails with this status
    bool attaches = true;                 // false: the attachment wait runs out its full time
    // true: a library that promises nothing once a handler is in place: it keeps calling the
    // first handler installed, with its user pointer, after it was removed or replaced, and its
    // calls wait for nothing, neither for each other nor for a change of the handler.
    bool keepsCallingFirstHandler = false;
};

// From now on CPhidgetInterfaceKit_create makes boards that follow the script. Until a script is
// installed, boards are made that never attach.
void installScriptedBoards(const ScriptedBoard &script);

// From now on a description lookup of `code` fails with `status`. Refused, leaving the lookups as
// they were and answering false, when the failing lookups would form a loop: a caller that
// describes the failure of each lookup in turn (as PhidgetInterface does) would never end.
[[nodiscard]] bool failDescriptionLookup(int code, int status);

// Back to boards that never attach and to lookups that work, with no calls recorded. Boards
// already made stay as they are.
void resetBoardLibrary();

// Every call of the library since the last reset, in the order they were made.
std::vector<BoardCall> recordedCalls();

// The handle of the last successful creation; null before the first one.
PhidgetKitHandle lastCreatedBoard();

// Delivers an input change of `kit` to its handler on the calling thread, under the same rules as
// the library's own deliveries. Answers whether a handler received it.
bool fireInputChange(PhidgetKitHandle kit, int index, int state);

} // namespace boardtest

/*
 * Test double for a board: a handle that attaches or not as a test scripted, and that can keep
 * sending input changes to the first handler ever installed rather than the current one. Beside it
 * is a process-wide library that records the calls it receives under a single mutex.
 */
#include "ScriptedBoardLibrary.h"

ScriptedBoardHandle::ScriptedBoardHandle(bool attaches, bool keepsCallingFirstHandler)
    : attaches(attaches), keepsCallingFirstHandler(keepsCallingFirstHandler) {}

void ScriptedBoardHandle::installHandler(PhidgetInputChangeHandler handler, void *userPtr) {
    {
        std::lock_guard<std::mutex> lock(firstMutex);
        // Only the first installation is remembered, but every installation still reaches
        // setHandler, so fire can bypass later handlers only when keepsCallingFirstHandler is set.
        if (firstHandler == nullptr) {
            firstHandler = handler;
            firstUserPtr = userPtr;
        }
    }
    setHandler(handler, userPtr);
}

bool ScriptedBoardHandle::fire(int index, int state) {
    if (!keepsCallingFirstHandler)
        return deliver(index, state);
    PhidgetInputChangeHandler handler;
    void *userPtr;
    {
        std::lock_guard<std::mutex> lock(firstMutex);
        handler = firstHandler;
        userPtr = firstUserPtr;
    }
    // Before any handler is installed there is nothing to call, so the change counts as not
    // received.
    if (handler == nullptr)
        return false;
    handler(this, userPtr, index, state);
    return true;
}

bool ScriptedBoardHandle::connect() {
    return attaches;
}

ScriptedBoardLibrary &ScriptedBoardLibrary::instance() {
    // A function-local static is built once, on first use, and its initialization is thread-safe
    // in C++11.
    static ScriptedBoardLibrary library;
    return library;
}

void ScriptedBoardLibrary::record(boardtest::BoardCall call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(std::move(call));
}

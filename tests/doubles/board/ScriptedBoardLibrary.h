#pragma once

// The scripted library's own state: what a test scripted, and the boards it made.

#include "BoardTestHook.h"
#include "PhidgetBoard.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

class ScriptedBoardHandle : public PhidgetBoard {
public:
    ScriptedBoardHandle(bool attaches, bool keepsCallingFirstHandler);

    void installHandler(PhidgetInputChangeHandler handler, void *userPtr);
    // An input change as the library's thread delivers it: whether a handler received it.
    bool fire(int index, int state);

protected:
    bool connect() override;

private:
    const bool attaches;
    const bool keepsCallingFirstHandler;

    std::mutex firstMutex; // guards the two below
    PhidgetInputChangeHandler firstHandler = nullptr;
    void *firstUserPtr = nullptr;
};

struct ScriptedBoardLibrary {
    static ScriptedBoardLibrary &instance();

    std::mutex mutex; // guards everything below
    std::optional<boardtest::ScriptedBoard> script;
    std::map<int, int> failingDescriptions; // status code -> status of its lookup
    ScriptedBoardHandle *lastCreated = nullptr;
    std::vector<boardtest::BoardCall> calls;

    void record(boardtest::BoardCall call);
};

#pragma once

// The scripted library's own state: what a test scripted, and the boards it made.

#include "BoardTestHook.h"
#include "PhidgetBoard.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

class ScriptedBoardHandle : public PhidgetBoard {
public:
    explicit ScriptedBoardHandle(bool attaches);

    // Calls replacing the handler that have begun and not yet returned.
    std::atomic<int> handlerChangesInProgress{0};

protected:
    bool connect() override;

private:
    const bool attaches;
};

struct ScriptedBoardLibrary {
    static ScriptedBoardLibrary &instance();

    std::mutex mutex; // guards everything below
    std::optional<boardtest::ScriptedBoard> script;
    std::map<int, int> failingDescriptions; // status code -> status of its lookup
    ScriptedBoardHandle *lastCreated = nullptr;
};

#pragma once

// The library's own state: every board handle it made (it owns them until the process ends, when
// their reading threads are stopped) and what a test scripted.

#include "BoardTestHook.h"
#include "PhidgetBoard.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct BoardLibrary {
    static BoardLibrary &instance();

    std::mutex mutex; // guards everything below
    std::vector<std::unique_ptr<PhidgetBoard>> boards;
    PhidgetBoard *lastCreated = nullptr;
    std::optional<boardtest::ScriptedBoard> script;
    std::map<int, int> failingDescriptions; // status code -> status of its lookup
};

#include "ScriptedBoardLibrary.h"

ScriptedBoardHandle::ScriptedBoardHandle(bool attaches) : attaches(attaches) {}

bool ScriptedBoardHandle::connect() {
    return attaches;
}

ScriptedBoardLibrary &ScriptedBoardLibrary::instance() {
    static ScriptedBoardLibrary library;
    return library;
}

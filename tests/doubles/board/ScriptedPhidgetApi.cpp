// The board library's calls, answered as the installed script says.

#include "PhidgetApi.h"

#include "BoardHandles.h"
#include "BoardStatusText.h"
#include "ScriptedBoardLibrary.h"

#include <new>

extern "C" {

int CPhidgetInterfaceKit_create(PhidgetKitHandle *kit) {
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    ScriptedBoardLibrary &library = ScriptedBoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    library.calls.push_back({"CPhidgetInterfaceKit_create"});
    if (library.script && library.script->createStatus != PHIDGET_STATUS_OK)
        return library.script->createStatus;
    try {
        auto board = std::make_unique<ScriptedBoardHandle>(
            library.script && library.script->attaches,
            library.script && library.script->keepsCallingFirstHandler);
        ScriptedBoardHandle *made = board.get();
        *kit = keepBoard(std::move(board));
        library.lastCreated = made;
        library.calls.back().kit = made;
    } catch (const std::bad_alloc &) {
        return PHIDGET_STATUS_OUT_OF_RESOURCES;
    }
    return PHIDGET_STATUS_OK;
}

int CPhidgetInterfaceKit_set_OnInputChange_Handler(PhidgetKitHandle kit,
                                                   PhidgetInputChangeHandler handler,
                                                   void *userPtr) {
    ScriptedBoardLibrary::instance().record(
        {"CPhidgetInterfaceKit_set_OnInputChange_Handler", kit, handler, userPtr});
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    static_cast<ScriptedBoardHandle *>(kit)->installHandler(handler, userPtr);
    return PHIDGET_STATUS_OK;
}

int CPhidget_open(PhidgetKitHandle kit, int serialNumber) {
    ScriptedBoardLibrary::instance().record({"CPhidget_open", kit, nullptr, nullptr, serialNumber});
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    return kit->open();
}

int CPhidget_waitForAttachment(PhidgetKitHandle kit, int milliseconds) {
    ScriptedBoardLibrary::instance().record(
        {"CPhidget_waitForAttachment", kit, nullptr, nullptr, milliseconds});
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    return kit->waitForAttachment(milliseconds);
}

int CPhidget_getErrorDescription(int status, const char **description) {
    ScriptedBoardLibrary &library = ScriptedBoardLibrary::instance();
    library.record({"CPhidget_getErrorDescription", nullptr, nullptr, nullptr, status});
    if (description == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    {
        std::lock_guard<std::mutex> lock(library.mutex);
        const auto failing = library.failingDescriptions.find(status);
        if (failing != library.failingDescriptions.end())
            return failing->second;
    }
    const char *text = boardStatusDescription(status);
    if (text == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    *description = text;
    return PHIDGET_STATUS_OK;
}

} // extern "C"

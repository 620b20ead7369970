// The board library's calls, answered as the installed script says.

#include "PhidgetApi.h"

#include "BoardHandles.h"
#include "BoardStatusText.h"
#include "ScriptedBoardLibrary.h"

extern "C" {

// The call is recorded first, even when a scripted failure follows; the failure returns the
// scripted create status with *kit untouched. Without a script the handle neither attaches nor
// keeps calling the first handler.
int CPhidgetInterfaceKit_create(PhidgetKitHandle *kit) {
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    ScriptedBoardLibrary &library = ScriptedBoardLibrary::instance();
    // The mutex is held for the whole call, so the call list and lastCreated change together;
    // record is not used here because it would lock the same non-recursive mutex a second time.
    std::lock_guard<std::mutex> lock(library.mutex);
    library.calls.push_back({"CPhidgetInterfaceKit_create"});
    if (library.script && library.script->createStatus != PHIDGET_STATUS_OK)
        return library.script->createStatus;
    const bool attaches = library.script && library.script->attaches;
    const bool keepsCalling = library.script && library.script->keepsCallingFirstHandler;
    const int status = createBoard(
        kit, [=] { return std::make_unique<ScriptedBoardHandle>(attaches, keepsCalling); });
    if (status == PHIDGET_STATUS_OK) {
        library.lastCreated = static_cast<ScriptedBoardHandle *>(*kit);
        // The kit is known only after creation succeeds, so it is added afterwards to the record
        // just pushed.
        library.calls.back().kit = *kit;
    }
    return status;
}

int CPhidgetInterfaceKit_set_OnInputChange_Handler(PhidgetKitHandle kit,
                                                   PhidgetInputChangeHandler handler,
                                                   void *userPtr) {
    // Recorded before the null check, so a test also sees calls that are refused.
    ScriptedBoardLibrary::instance().record(
        {"CPhidgetInterfaceKit_set_OnInputChange_Handler", kit, handler, userPtr});
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    // Every kit that CPhidgetInterfaceKit_create here makes is a ScriptedBoardHandle.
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
        // A status scripted as failing makes the lookup return the scripted status and leaves
        // *description untouched; for example, an entry {5, 3} answers a lookup of 5 with 3.
        const auto failing = library.failingDescriptions.find(status);
        if (failing != library.failingDescriptions.end())
            return failing->second;
    }
    return describeBoardStatus(status, description);
}

} // extern "C"

/*
 * Implements the board library's C calls over a PhidgetBoard handle. Each call except the status
 * text checks for a null handle before forwarding. Creation hands boardFromEnvironment to
 * createBoard, so the kind of board is chosen from RECORDER_BOARD when the handle is made: a
 * virtual board reading its FIFO, or otherwise the base board, which never attaches.
 */
#include "PhidgetApi.h"

#include "BoardHandles.h"
#include "BoardStatusText.h"
#include "VirtualBoard.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view virtualBoardPrefix = "virtual:";

// The board that RECORDER_BOARD asks for: none when it is unset or empty.
std::unique_ptr<PhidgetBoard> boardFromEnvironment() {
    const char *setting = std::getenv("RECORDER_BOARD");
    // A null from getenv is read as an empty string, so an unset variable and an empty one take
    // the same path.
    const std::string_view value = setting != nullptr ? setting : "";
    // substr on a value shorter than the prefix yields the whole value, so "virt" compares unequal
    // without leaving the string; "virtual:/tmp/in" gives the path "/tmp/in".
    if (value.substr(0, virtualBoardPrefix.size()) == virtualBoardPrefix)
        return std::make_unique<VirtualBoard>(std::string(value.substr(virtualBoardPrefix.size())));
    // Any other non-empty setting is reported once, flushed at once, and then treated like no
    // setting.
    if (!value.empty()) {
        std::fputs("RECORDER_BOARD: expected \"virtual:<path of a FIFO>\"; going on without a "
                   "board.\n",
                   stderr);
        std::fflush(stderr);
    }
    return std::make_unique<PhidgetBoard>();
}

} // namespace

extern "C" {

int CPhidgetInterfaceKit_create(PhidgetKitHandle *kit) {
    return createBoard(kit, boardFromEnvironment);
}

int CPhidgetInterfaceKit_set_OnInputChange_Handler(PhidgetKitHandle kit,
                                                   PhidgetInputChangeHandler handler,
                                                   void *userPtr) {
    // A null handle is refused before any use, here and in open and the attachment wait.
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    kit->setHandler(handler, userPtr);
    return PHIDGET_STATUS_OK;
}

int CPhidget_open(PhidgetKitHandle kit, int serialNumber) {
    (void)serialNumber; // every board of this layer answers to any serial number
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    return kit->open();
}

int CPhidget_waitForAttachment(PhidgetKitHandle kit, int milliseconds) {
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    return kit->waitForAttachment(milliseconds);
}

int CPhidget_getErrorDescription(int status, const char **description) {
    return describeBoardStatus(status, description);
}

} // extern "C"

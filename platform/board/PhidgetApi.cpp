#include "PhidgetApi.h"

#include "BoardLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

namespace {

constexpr std::string_view virtualBoardPrefix = "virtual:";

// The board that RECORDER_BOARD asks for: none when it is unset or empty.
std::unique_ptr<PhidgetBoard> boardFromEnvironment() {
    const char *setting = std::getenv("RECORDER_BOARD");
    const std::string_view value = setting != nullptr ? setting : "";
    if (value.substr(0, virtualBoardPrefix.size()) == virtualBoardPrefix) {
        return std::make_unique<PhidgetBoard>(PhidgetBoard::Source::VirtualFifo, false,
                                              std::string(value.substr(virtualBoardPrefix.size())));
    }
    if (!value.empty()) {
        std::fputs("RECORDER_BOARD: expected \"virtual:<path of a FIFO>\"; going on without a "
                   "board.\n",
                   stderr);
        std::fflush(stderr);
    }
    return std::make_unique<PhidgetBoard>(PhidgetBoard::Source::None, false, std::string());
}

} // namespace

const char *statusDescription(int status) {
    switch (status) {
    case PHIDGET_STATUS_OK:
        return "No error.";
    case PHIDGET_STATUS_INVALID_ARGUMENT:
        return "An argument was not valid: a missing board handle or an unknown status code.";
    case PHIDGET_STATUS_NOT_OPENED:
        return "The board has not been opened.";
    case PHIDGET_STATUS_TIMEOUT:
        return "Timed out: no input board attached.";
    case PHIDGET_STATUS_OUT_OF_RESOURCES:
        return "Out of resources.";
    default:
        return nullptr;
    }
}

extern "C" {

int CPhidgetInterfaceKit_create(PhidgetKitHandle *kit) {
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    BoardLibrary &library = BoardLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex);
    try {
        std::unique_ptr<PhidgetBoard> board;
        if (library.script) {
            if (library.script->createStatus != PHIDGET_STATUS_OK)
                return library.script->createStatus;
            board = std::make_unique<PhidgetBoard>(PhidgetBoard::Source::Scripted,
                                                   library.script->attaches, std::string());
        } else {
            board = boardFromEnvironment();
        }
        library.boards.push_back(std::move(board));
    } catch (const std::bad_alloc &) {
        return PHIDGET_STATUS_OUT_OF_RESOURCES;
    }
    library.lastCreated = library.boards.back().get();
    *kit = library.lastCreated;
    return PHIDGET_STATUS_OK;
}

int CPhidgetInterfaceKit_set_OnInputChange_Handler(PhidgetKitHandle kit,
                                                   PhidgetInputChangeHandler handler,
                                                   void *userPtr) {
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
    if (description == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    BoardLibrary &library = BoardLibrary::instance();
    {
        std::lock_guard<std::mutex> lock(library.mutex);
        const auto failing = library.failingDescriptions.find(status);
        if (failing != library.failingDescriptions.end())
            return failing->second;
    }
    const char *text = statusDescription(status);
    if (text == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    *description = text;
    return PHIDGET_STATUS_OK;
}

} // extern "C"

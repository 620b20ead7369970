#include "PhidgetInterface.h"

#include <cstdio>

// Every console write is flushed at once, so the lines of the board's thread and of the GUI
// thread appear in the order they were made, and the open "Waiting..." line shows while waiting.

namespace {

void printPhidgetError(int errorCode) {
    if (errorCode == 0)
        return;
    std::printf("Error: An error occurred with code %d.\n", errorCode);
    std::fflush(stdout);
    const char *description = "";
    // A failed lookup is reported the same way, before the description it could not give.
    printPhidgetError(CPhidget_getErrorDescription(errorCode, &description));
    std::printf("The description for this error is: %s\n", description);
    std::fflush(stdout);
}

// Runs on the board library's thread; touches nothing of the interface but its signal.
int inputChangeHandler(PhidgetKitHandle, void *userPtr, int index, int state) {
    if (index == 1 && state == 1)
        emit static_cast<PhidgetInterface *>(userPtr)->triggered();
    std::printf("Digital Input: %d > State: %d\n", index, state);
    std::fflush(stdout);
    return 0;
}

} // namespace

PhidgetInterface::PhidgetInterface() {
    printPhidgetError(CPhidgetInterfaceKit_create(&interfaceKit));

    std::printf("Opening...\n");
    std::fflush(stdout);
    CPhidgetInterfaceKit_set_OnInputChange_Handler(interfaceKit, inputChangeHandler, this);
    CPhidget_open(interfaceKit, -1);

    std::printf("Waiting for Phidget Board to be attached....");
    std::fflush(stdout);
    const int status = CPhidget_waitForAttachment(interfaceKit, 2000);
    if (status != 0) {
        const char *description = "";
        CPhidget_getErrorDescription(status, &description);
        std::printf("Problem waiting for attachment: %s\n", description);
        std::fflush(stdout);
    }
}

PhidgetInterface::~PhidgetInterface() {
    // Returns only when no call of the handler is running and none will start, so nothing on the
    // board's thread can reach this object once its destruction has begun.
    CPhidgetInterfaceKit_set_OnInputChange_Handler(interfaceKit, nullptr, nullptr);
}

#include "PhidgetInterface.h"

#include "InputChangeGuard.h"
#include "WholeLine.h"

#include <cstdio>
#include <string>

namespace {

// Every console text goes out at once, its line end included: the lines of the board's thread
// and of the GUI thread never cut into each other, and the open "Waiting..." text shows while
// the wait lasts.
void writeOut(const std::string &text) {
    writeAtOnce(stdout, text);
}

void printPhidgetError(int errorCode) {
    if (errorCode == 0)
        return;
    writeOut("Error: An error occurred with code " + std::to_string(errorCode) + ".\n");
    const char *description = "";
    // A failed lookup is reported the same way, before the description it could not give.
    printPhidgetError(CPhidget_getErrorDescription(errorCode, &description));
    writeOut(std::string("The description for this error is: ") + description + "\n");
}

// Runs on the board library's thread; touches nothing of the interface but its signal, and only
// while the interface admits the call.
int inputChangeHandler(PhidgetKitHandle kit, void *userPtr, int index, int state) {
    const InputChangeGuard::Call call(userPtr, kit);
    if (!call.admitted())
        return 0;
    if (index == 1 && state == 1)
        emit static_cast<PhidgetInterface *>(userPtr)->triggered();
    writeOut("Digital Input: " + std::to_string(index) + " > State: " + std::to_string(state) +
             "\n");
    return 0;
}

} // namespace

PhidgetInterface::PhidgetInterface() {
    printPhidgetError(CPhidgetInterfaceKit_create(&interfaceKit));

    writeOut("Opening...\n");
    InputChangeGuard::instance().open(this, interfaceKit);
    CPhidgetInterfaceKit_set_OnInputChange_Handler(interfaceKit, inputChangeHandler, this);
    CPhidget_open(interfaceKit, -1);

    writeOut("Waiting for Phidget Board to be attached....");
    const int status = CPhidget_waitForAttachment(interfaceKit, 2000);
    if (status != 0) {
        const char *description = "";
        CPhidget_getErrorDescription(status, &description);
        writeOut(std::string("Problem waiting for attachment: ") + description + "\n");
    }
}

PhidgetInterface::~PhidgetInterface() {
    // First of all: once this returns no call of the handler is running and none will reach this
    // object, whatever the library still does with the handler removed below.
    InputChangeGuard::instance().close(this);
    CPhidgetInterfaceKit_set_OnInputChange_Handler(interfaceKit, nullptr, nullptr);
}

#pragma once

// The input board's library as the program sees it: plain C calls over an opaque handle, integer
// status codes with texts of their own, and an input-change handler that the library calls on a
// thread of its own. This layer stands in for the board's library on this platform:
//   - by default there is no board: the attachment wait times out after its full time;
//   - RECORDER_BOARD=virtual:<path> gives a board that attaches at once and turns each line
//     "index state" written to the FIFO at <path> into an input change; a path that is not the
//     user's own FIFO is refused, and the board then never attaches.
// Tests link a scripted library in its place, which answers the same calls.

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PhidgetBoard *PhidgetKitHandle;

// Called on the library's thread for every change of a digital input: the board's handle, the
// user pointer given with the handler, the input's index and its new state. The answer is unused.
typedef int (*PhidgetInputChangeHandler)(PhidgetKitHandle kit, void *userPtr, int index, int state);

enum {
    PHIDGET_STATUS_OK = 0,
    PHIDGET_STATUS_INVALID_ARGUMENT = 1,
    PHIDGET_STATUS_NOT_OPENED = 2,
    PHIDGET_STATUS_TIMEOUT = 3,
    PHIDGET_STATUS_OUT_OF_RESOURCES = 5
};

// Creates a board handle into *kit. The library owns every handle: it lives until the process
// ends. On failure *kit is left as it was.
int CPhidgetInterfaceKit_create(PhidgetKitHandle *kit);

// Installs the handler and its user pointer; a null handler stops the calls. Returns only once no
// call of the previous handler is running, and none starts afterwards, so the owner of the user
// pointer may go away as soon as it returns. Must not be called from inside the handler.
int CPhidgetInterfaceKit_set_OnInputChange_Handler(PhidgetKitHandle kit,
                                                   PhidgetInputChangeHandler handler,
                                                   void *userPtr);

// Opens the board with the given serial number (-1: any board). Input changes may arrive from
// then on.
int CPhidget_open(PhidgetKitHandle kit, int serialNumber);

// Waits at most the given time for the opened board to attach: PHIDGET_STATUS_OK once it is,
// PHIDGET_STATUS_TIMEOUT when the time ran out, another status when it cannot attach at all.
int CPhidget_waitForAttachment(PhidgetKitHandle kit, int milliseconds);

// Points *description at the text of a status code; the text belongs to the library.
// PHIDGET_STATUS_INVALID_ARGUMENT for a code it does not know.
int CPhidget_getErrorDescription(int status, const char **description);

#ifdef __cplusplus
}
#endif

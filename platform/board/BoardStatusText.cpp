/*
 * Maps the library's status codes to fixed texts for a lookup answered the way
 * CPhidget_getErrorDescription answers.
 */
#include "BoardStatusText.h"

#include "PhidgetApi.h"

namespace {

// Null marks a code with no text, which the caller turns into PHIDGET_STATUS_INVALID_ARGUMENT.
const char *statusText(int status) {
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

} // namespace

int describeBoardStatus(int status, const char **description) {
    if (description == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    const char *text = statusText(status);
    if (text == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    *description = text;
    return PHIDGET_STATUS_OK;
}

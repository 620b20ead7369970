#pragma once

// The library's texts for its status codes.

// A lookup as CPhidget_getErrorDescription answers it: *description pointed at the text of a
// status code the library knows, else PHIDGET_STATUS_INVALID_ARGUMENT (for a null description
// too), *description left as it was.
int describeBoardStatus(int status, const char **description);

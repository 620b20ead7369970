#pragma once

// The library's texts for its status codes.

// The text of a status code the library knows; null for any other code.
const char *boardStatusDescription(int status);

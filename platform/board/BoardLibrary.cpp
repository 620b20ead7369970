/*
 * One function-local instance, built on first use and destroyed at process end.
 */
#include "BoardLibrary.h"

BoardLibrary &BoardLibrary::instance() {
    static BoardLibrary library;
    return library;
}

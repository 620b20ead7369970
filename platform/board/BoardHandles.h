#pragma once

// The library owns every board handle it makes: a handle stays valid until the process ends, when
// the boards are destroyed (and their reading threads stopped).

#include "PhidgetBoard.h"

#include <functional>
#include <memory>

// A creation as CPhidgetInterfaceKit_create answers it: the board `make` builds, taken over, its
// handle into *kit. PHIDGET_STATUS_INVALID_ARGUMENT for a null kit, PHIDGET_STATUS_OUT_OF_RESOURCES
// when memory runs out; on failure *kit is left as it was.
int createBoard(PhidgetKitHandle *kit, const std::function<std::unique_ptr<PhidgetBoard>()> &make);

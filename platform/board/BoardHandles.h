#pragma once

// The library owns every board handle it makes: a handle stays valid until the process ends, when
// the boards are destroyed (and their reading threads stopped).

#include "PhidgetBoard.h"

#include <memory>

// Takes the board over and answers its handle.
PhidgetKitHandle keepBoard(std::unique_ptr<PhidgetBoard> board);

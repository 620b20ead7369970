#include "PhidgetInterface.h"

// Placeholder until the board layer lands.
PhidgetInterface::PhidgetInterface() = default;
PhidgetInterface::~PhidgetInterface() = default;

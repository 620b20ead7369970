#include "DecklinkGrabber.h"

// Placeholder: capture stays off.
void DecklinkGrabber::startCapture(std::int32_t) {
    stopCapture();
}
void DecklinkGrabber::stopCapture() {}

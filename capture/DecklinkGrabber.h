#pragma once

#include <cstdint>

class CapturedFrameHandler;
class IDeckLink;
class IDeckLinkIterator;
class IDeckLinkInput;
class IDeckLinkDisplayMode;

// The first capture card's video input, set up in one 1080-line mode in 8-bit YUV 4:2:2.
// Set up and torn down on the GUI thread; frames reach `owner` on the card's thread.
struct DecklinkGrabber {
    CapturedFrameHandler *owner = nullptr;
    IDeckLink *captureDevice = nullptr;
    IDeckLinkIterator *deviceIterator = nullptr;
    IDeckLinkInput *videoInput = nullptr;
    IDeckLinkDisplayMode *displayMode = nullptr;

    // Mode index 0..4: "1080i50", "1080p25", "1080i60", "1080p30", "1080p24".
    void startCapture(std::int32_t modeIndex);
    void stopCapture();
};

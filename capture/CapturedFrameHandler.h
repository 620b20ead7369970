#pragma once

class IDeckLinkVideoInputFrame;

// What the grabber's callback hands each frame with an input signal to, directly on the card's
// thread. The main window is the one handler in the program; tests put their own in its place.
class CapturedFrameHandler {
public:
    virtual void handleCapturedFrame(IDeckLinkVideoInputFrame *frame) = 0;

protected:
    ~CapturedFrameHandler() = default;
};

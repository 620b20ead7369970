#pragma once

// A captured frame as the card hands it to the frame pass: a '2vuy' picture held by the caller,
// or none at all, and a count of how often its pixel bytes were asked for.

#include "DeckLinkApi.h"

#include <cstdint>
#include <vector>

class TestVideoFrame : public IDeckLinkVideoInputFrame {
public:
    // A frame whose pixel-bytes request hands out no buffer.
    TestVideoFrame() = default;
    explicit TestVideoFrame(std::vector<std::uint8_t> &uyvy) : pixels(uyvy.data()) {}

    int pixelRequests = 0;

    HRESULT QueryInterface(REFIID, void **object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; } // lives on the test's stack
    ULONG Release() override { return 1; }
    std::int32_t GetWidth() override { return 1920; }
    std::int32_t GetHeight() override { return 1080; }
    std::int32_t GetRowBytes() override { return 3840; }
    BMDPixelFormat GetPixelFormat() override { return bmdFormat8BitYUV; }
    BMDFrameFlags GetFlags() override { return 0; }
    HRESULT GetBytes(void **buffer) override {
        ++pixelRequests;
        *buffer = pixels;
        return pixels ? S_OK : E_FAIL;
    }

private:
    std::uint8_t *pixels = nullptr;
};

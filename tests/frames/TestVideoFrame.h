#pragma once

// A captured frame as the card hands it to the frame pass: a '2vuy' picture, or none at all, and
// a count of how often its pixel bytes were asked for.

#include "DeckLinkApi.h"

#include <cstdint>
#include <vector>

class TestVideoFrame : public IDeckLinkVideoInputFrame {
public:
    // A frame whose pixel-bytes request hands out no buffer.
    TestVideoFrame() = default;
    explicit TestVideoFrame(std::vector<std::uint8_t> uyvy) : pixels(std::move(uyvy)) {}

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
        *buffer = pixels.empty() ? nullptr : pixels.data();
        return pixels.empty() ? E_FAIL : S_OK;
    }

private:
    std::vector<std::uint8_t> pixels;
};

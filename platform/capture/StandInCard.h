#pragma once

// What a stand-in card set looks like from outside: its devices, their display modes and the
// answer each operation gives. The virtual card and the scripted cards of the tests are both
// described this way; StandInObjects.cpp turns a description into live interface objects.

#include "DeckLinkApi.h"

#include <optional>
#include <string>
#include <vector>

struct StandInDisplayMode {
    std::optional<std::u16string> name; // empty: the name cannot be read
    BMDDisplayMode code = 0;
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    BMDTimeValue frameDuration = 1000;
    BMDTimeScale timeScale = 25000;
    // The support value for 8-bit YUV 4:2:2 with input flags 0; every other format gets 0.
    BMDDisplayModeSupport support = bmdDisplayModeSupported;
};

struct StandInDevice {
    std::optional<std::u16string> modelName; // empty: the name cannot be read
    bool hasInput = true;                    // whether the interface query hands out the input
    std::vector<StandInDisplayMode> modes;
    HRESULT displayModeIteratorAnswer = S_OK;
    HRESULT supportCheckAnswer = S_OK;
    HRESULT enableAnswer = S_OK;
    HRESULT startStreamsAnswer = S_OK;
    // Running streams paint the moving test pattern and deliver it on a thread of their own, at
    // the enabled mode's frame rate. Without it, frames come only when pushed from outside.
    bool testPattern = false;
};

// A video frame handed to the callback. The bytes belong to whoever made the frame and stay valid
// until the notification returns; without them the frame hands out a null pointer, with
// `bytesAnswer` as the answer.
struct StandInFrame {
    BMDFrameFlags flags = 0;
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::int32_t rowBytes = 1920 * 2;
    BMDPixelFormat pixelFormat = bmdFormat8BitYUV;
    const void *bytes = nullptr;
    HRESULT bytesAnswer = S_OK;
};

struct StandInCardSet {
    bool driverInstalled = true;   // whether object creation hands out a device iterator
    HRESULT creationAnswer = S_OK; // what object creation answers, whatever it hands out
    std::vector<StandInDevice> devices;
};

// Interface objects and name strings of every stand-in card that are alive right now. Zero once
// every reference handed out has been released and every name freed.
int deckLinkObjectsAlive();

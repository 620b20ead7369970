#pragma once

// A card set that a test installs in its own process. A test linked with this library gets its
// object creation from here instead of the program's stand-in: while a ScriptedDeckLink lives,
// creation hands out an iterator over its devices; with none installed the machine has no driver.
// The test pushes frames one at a time from a thread of its choosing, which then acts as the
// card's thread, and reads back what the video input was asked. Only one is installed at a time.

#include "StandInCard.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace standin {
class CardState;
}

// One frame as the test pushes it; the bytes stay the test's.
using ScriptedFrame = StandInFrame;

class ScriptedDeckLink {
public:
    explicit ScriptedDeckLink(StandInCardSet cards);
    ~ScriptedDeckLink();
    ScriptedDeckLink(const ScriptedDeckLink &) = delete;
    ScriptedDeckLink &operator=(const ScriptedDeckLink &) = delete;

    // The video input's calls in order, with their arguments: "GetDisplayModeIterator",
    // "DoesSupportVideoMode mode=... pixelFormat=... flags=... preset=... substitute=...",
    // "SetCallback AddRef=<answer>", "EnableVideoInput mode=... pixelFormat=... flags=...",
    // "StartStreams", "StopStreams", "DisableVideoInput", and on the input's last release
    // "input released, callback Release=<answer>" (or "input released" without a callback).
    // Codes in eight hexadecimal digits.
    std::vector<std::string> inputCalls() const;
    // Those calls in order among the other objects' calls: "CoCreateInstance class=<ID>
    // outer=none|given context=<decimal> interface=<ID>", "device <n> QueryInterface iid=<ID>",
    // and as each object goes with its last release "device iterator released", "device <n>
    // released", "display-mode iterator released", "display mode <code> released". IDs in their
    // registry form, {1F2E109A-8F4F-...}.
    std::vector<std::string> calls() const;

    // Delivers one frame to the callback of the input whose streams run, on the calling thread,
    // and returns once the notification has returned. False (and nothing called) when no
    // streams run.
    bool deliverFrame(const ScriptedFrame &frame);
    // A frame notification that carries no video frame.
    bool deliverNotificationWithoutFrame();
    // The input-format-changed notification; its answer in *answer.
    bool notifyFormatChanged(HRESULT *answer);
    // The interface query of the callback that the input holds, streams running or not; false
    // when no input holds a callback.
    bool queryCallback(REFIID iid, HRESULT *answer, void **object);
    // Runs `use` with the callback that the input holds, streams running or not, on the calling
    // thread; the input keeps its reference meanwhile. False when no input holds a callback.
    bool useHeldCallback(const std::function<void(IDeckLinkInputCallback *)> &use);

private:
    std::shared_ptr<standin::CardState> state;
};

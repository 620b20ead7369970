#pragma once

// The live interface objects of a stand-in card set. Every object keeps the card set's shared
// state alive, so releasing references in any order is safe.

#include "StandInCard.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace standin {

class Input;

// Who made a call that the card set records.
enum class Caller { videoInput, otherObject };

// What every object of one card set shares: the description, the log of calls made on its objects
// (kept only by a card set that records them) and the inputs that exist, so frames can be pushed
// from outside.
class CardState {
public:
    explicit CardState(StandInCardSet cards, bool recordsCalls = false)
        : cards(std::move(cards)), recordsCalls(recordsCalls) {}

    const StandInCardSet cards;

    void logCall(std::string call, Caller caller = Caller::videoInput);
    // The recorded calls in order: every one, or those of one caller.
    std::vector<std::string> calls() const;
    std::vector<std::string> calls(Caller caller) const;

    void addInput(Input *input);
    void removeInput(Input *input);
    // Runs `notify` with the callback of the first input whose streams run (or, unless
    // `streamingOnly`, which has a callback at all), on the calling thread. The input cannot stop
    // its streams nor go away meanwhile. False when there is no such input.
    bool withCallback(bool streamingOnly,
                      const std::function<void(IDeckLinkInputCallback *)> &notify);

private:
    const bool recordsCalls;
    mutable std::mutex mutex;
    std::vector<std::pair<Caller, std::string>> callLog;
    std::vector<Input *> inputs;
};

// Object creation as a stand-in machine answers it: for the device iterator's class and interface,
// an iterator over the card set (one reference, the caller's) as far as the set's description
// says; without a card set (null) the machine has no driver.
HRESULT createInstance(const std::shared_ptr<CardState> &state, REFCLSID classId,
                       REFIID interfaceId, void **object);

// Creates an iterator over the device's display modes (one reference, the caller's).
IDeckLinkDisplayModeIterator *createDisplayModeIterator(const std::shared_ptr<CardState> &state,
                                                        const StandInDevice &device);

// A code in eight hexadecimal digits, and an ID in its registry form: {XXXXXXXX-XXXX-...}.
std::string hexCode(std::uint32_t code);
std::string guidText(const GUID &id);

// A name string as the card hands it out; freeDeckLinkString gives it back.
DeckLinkString copyName(const std::u16string &name);
void countObjectCreated();
void countObjectDestroyed();

// A frame of the description, one reference (the caller's).
IDeckLinkVideoInputFrame *createFrame(const StandInFrame &description);

// The video input of one device. Frame notifications run only between the start and the stop of
// the streams; stopping the streams and the last release wait until none is running, and none
// starts afterwards. Neither may therefore be called from inside a frame notification.
class Input final : public IDeckLinkInput {
public:
    Input(std::shared_ptr<CardState> state, std::size_t deviceIndex);

    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT DoesSupportVideoMode(BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                                 BMDVideoInputFlags flags, BMDDisplayModeSupport *result,
                                 IDeckLinkDisplayMode **resultDisplayMode) override;
    HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator **iterator) override;
    HRESULT reserved5() override { return E_FAIL; }
    HRESULT EnableVideoInput(BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                             BMDVideoInputFlags flags) override;
    HRESULT DisableVideoInput() override;
    HRESULT reserved8() override { return E_FAIL; }
    HRESULT reserved9() override { return E_FAIL; }
    HRESULT reserved10() override { return E_FAIL; }
    HRESULT reserved11() override { return E_FAIL; }
    HRESULT reserved12() override { return E_FAIL; }
    HRESULT StartStreams() override;
    HRESULT StopStreams() override;
    HRESULT reserved15() override { return E_FAIL; }
    HRESULT reserved16() override { return E_FAIL; }
    HRESULT SetCallback(IDeckLinkInputCallback *callback) override;

    // Used by CardState::withCallback: begin answers the callback to notify (and counts the
    // notification as running) or null; end ends it.
    IDeckLinkInputCallback *beginNotification(bool streamingOnly);
    void endNotification();

private:
    ~Input(); // the class is final: its last release deletes it through its own type
    const StandInDevice &device() const;
    const StandInDisplayMode *findMode(BMDDisplayMode code) const;
    // Ends the streams: no notification runs once it returns, and none starts.
    void stopStreaming(std::unique_lock<std::mutex> &lock);
    void runTestPattern(StandInDisplayMode mode);

    std::atomic<ULONG> references{1};
    const std::shared_ptr<CardState> state;
    const std::size_t deviceIndex;

    std::mutex mutex;
    std::condition_variable notificationsDone; // running fell to 0
    std::condition_variable wakePainter;       // the painter's stop flag was set
    IDeckLinkInputCallback *callback = nullptr;
    const StandInDisplayMode *enabledMode = nullptr;
    bool streaming = false;
    int notificationsRunning = 0;
    bool painterStop = false;
    std::thread painter;
};

} // namespace standin

#pragma once

// Test-side helpers of the capture card: a frame handler that records what reaches it on the
// card's thread, both console streams captured around a call, and small card descriptions.

#include "CapturedFrameHandler.h"
#include "StandInCard.h"

#include <QByteArray>
#include <QMetaType>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What one frame looked like inside the handler.
struct ReceivedFrame {
    BMDFrameFlags flags = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;
    BMDPixelFormat pixelFormat = 0;
    const void *bytes = nullptr;
    HRESULT bytesAnswer = S_OK;
    QByteArray copy; // the frame's bytes, for the frames asked to be kept
};

// Stands in for the main window. Thread-safe: frames arrive on the card's thread while the test
// reads on its own.
class RecordingHandler final : public CapturedFrameHandler {
public:
    // Keeps a copy of the bytes of the frames whose arrival numbers (from 0) are listed.
    explicit RecordingHandler(std::vector<int> framesToCopy = {});

    void handleCapturedFrame(IDeckLinkVideoInputFrame *frame) override;

    std::vector<ReceivedFrame> frames() const;
    int count() const;

    // While holding, a frame waits inside the handler until letGo().
    void holdFrames();
    // Waits (up to 30 s) until a frame waits inside the handler.
    bool waitUntilFrameHeld();
    void letGo();

    // An ordered log shared with the test's own threads: the handler adds "frame handled" as it
    // returns.
    void note(const std::string &event);
    std::vector<std::string> notes() const;

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> framesToCopy;
    std::vector<ReceivedFrame> received;
    std::vector<std::string> events;
    bool holding = false;
    bool frameHeld = false;
};

struct ConsoleText {
    QByteArray out;
    QByteArray err;
};
// Runs `work` with standard output and standard error captured apart.
ConsoleText onConsole(const std::function<void()> &work);

StandInDisplayMode displayMode(const std::u16string &name, BMDDisplayMode code, std::int32_t width,
                               std::int32_t height, BMDTimeValue frameDuration,
                               BMDTimeScale timeScale);
// "Studio Card" with NTSC (code 0x10) and the five 1080-line modes: "1080i50" 0x21, "1080p25"
// 0x22, "1080i60" 0x23, "1080p30" 0x24, "1080p24" 0x25, at their usual rates.
StandInDevice studioCard();
StandInCardSet cardSet(std::vector<StandInDevice> devices);

Q_DECLARE_METATYPE(StandInCardSet)

#include "CaptureTestSupport.h"

#include "StreamCapture.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>

RecordingHandler::RecordingHandler(std::vector<int> framesToCopy)
    : framesToCopy(std::move(framesToCopy)) {}

// Queries the frame before taking the lock; only the bookkeeping below is serialised against the
// test's reads.
void RecordingHandler::handleCapturedFrame(IDeckLinkVideoInputFrame *frame) {
    ReceivedFrame seen;
    seen.flags = frame->GetFlags();
    seen.width = frame->GetWidth();
    seen.height = frame->GetHeight();
    seen.rowBytes = frame->GetRowBytes();
    seen.pixelFormat = frame->GetPixelFormat();
    void *bytes = nullptr;
    seen.bytesAnswer = frame->GetBytes(&bytes);
    seen.bytes = bytes;

    std::unique_lock<std::mutex> lock(mutex);
    // The arrival number is the count before this frame is added, so the first frame is 0, as
    // framesToCopy counts.
    const int number = int(received.size());
    const bool copy =
        std::find(framesToCopy.begin(), framesToCopy.end(), number) != framesToCopy.end();
    if (copy && bytes && seen.rowBytes > 0 && seen.height > 0)
        seen.copy = QByteArray(static_cast<const char *>(bytes), seen.rowBytes * seen.height);
    received.push_back(seen);
    // The frame is already in received while it is held, so count() includes it; wait gives up the
    // mutex so letGo can take it.
    if (holding) {
        frameHeld = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !holding; });
        frameHeld = false;
    }
    // Added only after any hold ends, so it follows whatever the test noted while the frame
    // waited.
    events.push_back("frame handled");
    changed.notify_all();
}

std::vector<ReceivedFrame> RecordingHandler::frames() const {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

int RecordingHandler::count() const {
    std::lock_guard<std::mutex> lock(mutex);
    return int(received.size());
}

void RecordingHandler::holdFrames() {
    std::lock_guard<std::mutex> lock(mutex);
    holding = true;
}

bool RecordingHandler::waitUntilFrameHeld() {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [this] { return frameHeld; });
}

void RecordingHandler::letGo() {
    std::lock_guard<std::mutex> lock(mutex);
    holding = false;
    changed.notify_all();
}

void RecordingHandler::note(const std::string &event) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
}

std::vector<std::string> RecordingHandler::notes() const {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
}

ConsoleText onConsole(const std::function<void()> &work) {
    StreamCapture out(STDOUT_FILENO);
    StreamCapture err(STDERR_FILENO);
    work();
    ConsoleText text;
    text.err = err.finish();
    text.out = out.finish();
    return text;
}

StandInDisplayMode displayMode(const std::u16string &name, BMDDisplayMode code, std::int32_t width,
                               std::int32_t height, BMDTimeValue frameDuration,
                               BMDTimeScale timeScale) {
    StandInDisplayMode mode;
    mode.name = name;
    mode.code = code;
    mode.width = width;
    mode.height = height;
    mode.frameDuration = frameDuration;
    mode.timeScale = timeScale;
    return mode;
}

StandInDevice studioCard() {
    StandInDevice card;
    card.modelName = u"Studio Card";
    // Rates are timeScale over frameDuration: 30000 / 1001 gives NTSC's 29.97 Hz, 25000 / 1000
    // gives 25 Hz.
    card.modes = {
        displayMode(u"NTSC", 0x10, 720, 486, 1001, 30000),
        displayMode(u"1080i50", 0x21, 1920, 1080, 1000, 25000),
        displayMode(u"1080p25", 0x22, 1920, 1080, 1000, 25000),
        displayMode(u"1080i60", 0x23, 1920, 1080, 1001, 30000),
        displayMode(u"1080p30", 0x24, 1920, 1080, 1000, 30000),
        displayMode(u"1080p24", 0x25, 1920, 1080, 1000, 24000),
    };
    return card;
}

StandInCardSet cardSet(std::vector<StandInDevice> devices) {
    StandInCardSet cards;
    cards.devices = std::move(devices);
    return cards;
}

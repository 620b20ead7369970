/*
 * Finds the first DeckLink device through the driver's iterator, prints every device and every
 * display mode it reports, and keeps device 0 and the mode named by the requested index. It then
 * checks that the input takes that mode in 8-bit YUV without conversion, installs a callback and
 * starts streaming. Each failure writes one line to stderr and calls stopCapture, which releases
 * the input, mode, device and iterator and resets their pointers. Because startCapture begins with
 * stopCapture, a second call replaces the first setup rather than adding to it.
 */
#include "DecklinkGrabber.h"

#include "CapturedFrameHandler.h"
#include "DeckLinkApi.h"
#include "WholeLine.h"
#include "WideNameText.h"

#include <atomic>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace {

// Hands every frame that carries an input signal to the owner, on the card's thread. The video
// input holds its references; the last release deletes it.
class DecklinkGrabberCallback final : public IDeckLinkInputCallback {
public:
    explicit DecklinkGrabberCallback(CapturedFrameHandler *owner) : owner(owner) {}

    // No interface is offered. The output pointer is cleared when one is given, so a caller never
    // reads a stale value.
    HRESULT QueryInterface(REFIID, void **object) override {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at zero, so the object lives only through the references the video input
    // takes.
    ULONG AddRef() override { return ++referenceCount; }
    ULONG Release() override {
        // Decrementing and reading happen in one atomic step, so only the release that reaches
        // zero deletes, even across threads.
        const ULONG left = --referenceCount;
        if (left == 0)
            delete this;
        return left;
    }
    // Format changes are accepted and ignored; the input keeps the mode it was enabled with.
    HRESULT VideoInputFormatChanged(std::uint32_t, IDeckLinkDisplayMode *, std::uint32_t) override {
        return S_OK;
    }
    HRESULT VideoInputFrameArrived(IDeckLinkVideoInputFrame *videoFrame,
                                   IDeckLinkAudioInputPacket *) override {
        // A notification may carry audio only; a frame without input signal holds no picture.
        if (!videoFrame || (videoFrame->GetFlags() & bmdFrameHasNoInputSource) != 0)
            return S_OK;
        if (owner)
            owner->handleCapturedFrame(videoFrame);
        return S_OK;
    }

private:
    // Not virtual, as the interface's own destructor is not: the class is final and deletes
    // itself through its own type.
    ~DecklinkGrabberCallback() = default;

    std::atomic<ULONG> referenceCount{0};
    CapturedFrameHandler *const owner;
};

// The array order defines the mode index: index 2 means "1080i60".
const char16_t *const kModeNames[] = {u"1080i50", u"1080p25", u"1080i60", u"1080p30", u"1080p24"};

std::u16string wantedModeName(std::int32_t modeIndex) {
    // An index outside 0..4, negatives included, returns an empty name instead of reading past the
    // table.
    if (modeIndex < 0 || modeIndex >= std::int32_t(sizeof kModeNames / sizeof kModeNames[0]))
        return {};
    return kModeNames[modeIndex];
}

// Frames per second as time scale over frame duration. A duration of 0 from a broken card gives
// the infinity (or, over a scale of 0, the NaN) of floating-point division without dividing.
double framesPerSecond(BMDTimeValue frameDuration, BMDTimeScale timeScale) {
    // A duration of 0 with a scale of 25000 gives +infinity, and with a negative scale gives
    // -infinity.
    if (frameDuration == 0) {
        if (timeScale == 0)
            return std::numeric_limits<double>::quiet_NaN();
        return std::copysign(std::numeric_limits<double>::infinity(), double(timeScale));
    }
    // A scale of 25000 over a duration of 1000 gives 25.
    return double(timeScale) / double(frameDuration);
}

// "   " + name right-aligned in 16 characters + ": " + width in 4 + " x " + height in 4 + " @ " +
// the rate with up to six significant digits + " Hz", in the classic locale whatever the
// program's locale says.
std::string modeLine(const std::string &name, std::int32_t width, std::int32_t height,
                     double rate) {
    std::ostringstream line;
    line.imbue(std::locale::classic());
    // The padding comes from characterCount, not std::setw, which would count UTF-8 bytes.
    // "1080i50" gets 9 spaces, and a name of 16 or more characters gets none.
    const std::size_t shown = characterCount(name);
    line << "   " << std::string(shown < 16 ? 16 - shown : 0, ' ') << name << ": " << std::setw(4)
         << width << " x " << std::setw(4) << height << " @ " << rate << " Hz";
    return line.str();
}

std::string utf8FromWide(const std::u16string &text) {
    return utf8FromWideName(text.c_str());
}

} // namespace

void DecklinkGrabber::startCapture(std::int32_t modeIndex) {
    stopCapture();
    const auto fail = [this](const std::string &text) {
        writeWholeLine(stderr, text);
        stopCapture();
    };

    void *iterator = nullptr;
    // The result is not checked here. A failure leaves the iterator null, which the next check
    // reports.
    CoCreateInstance(CLSID_CDeckLinkIterator, nullptr, CLSCTX_ALL, IID_IDeckLinkIterator,
                     &iterator);
    deviceIterator = static_cast<IDeckLinkIterator *>(iterator);
    if (!deviceIterator)
        return fail("No DeckLink driver found.");

    const std::u16string wantedName = wantedModeName(modeIndex);

    writeWholeLine(stdout, "DeckLink devices:");
    IDeckLink *device = nullptr;
    // Only device 0 is kept. Every other device is released right after its name is printed, so
    // the error below always names index 0.
    for (int number = 0; deviceIterator->Next(&device) == S_OK && device; ++number) {
        DeckLinkString name = nullptr;
        if (device->GetModelName(&name) == S_OK && name) {
            writeWholeLine(stdout, "   " + std::to_string(number) + " " + utf8FromWideName(name) +
                                       (number == 0 ? " (selected)" : ""));
            freeDeckLinkString(name);
        }
        if (number == 0)
            captureDevice = device;
        else
            device->Release();
        // Clearing the pointer makes the loop's `&& device` test this round's result, not the
        // previous one.
        device = nullptr;
    }
    if (!captureDevice)
        return fail("DeckLink device with index " + std::to_string(0) + " not found.");

    void *input = nullptr;
    const HRESULT inputAnswer = captureDevice->QueryInterface(IID_IDeckLinkInput, &input);
    // The pointer is stored before the check, so stopCapture releases whatever the query handed
    // back.
    videoInput = static_cast<IDeckLinkInput *>(input);
    if (inputAnswer != S_OK)
        return fail("DeckLink device has no input.");

    IDeckLinkDisplayModeIterator *modeIterator = nullptr;
    if (videoInput->GetDisplayModeIterator(&modeIterator) != S_OK)
        return fail("Querying display modes for DeckLink device failed.");

    writeWholeLine(stdout, "Display modes for selected DeckLink device:");
    IDeckLinkDisplayMode *mode = nullptr;
    while (modeIterator->Next(&mode) == S_OK && mode) {
        DeckLinkString name = nullptr;
        if (mode->GetName(&name) != S_OK || !name) {
            mode->Release();
            continue;
        }
        BMDTimeValue frameDuration = 0;
        BMDTimeScale timeScale = 0;
        // The result is ignored. A failed query leaves 0 over 0, which prints as nan.
        mode->GetFrameRate(&frameDuration, &timeScale);
        writeWholeLine(stdout, modeLine(utf8FromWideName(name), mode->GetWidth(), mode->GetHeight(),
                                        framesPerSecond(frameDuration, timeScale)));
        // The first match is kept together with its reference, and later modes of the same name
        // are released. The name string is freed in both cases.
        if (!displayMode && std::u16string(name) == wantedName)
            displayMode = mode;
        else
            mode->Release();
        freeDeckLinkString(name);
        mode = nullptr;
    }
    modeIterator->Release();
    if (!displayMode)
        return fail("Display mode " + utf8FromWide(wantedName) + " not found.");

    BMDDisplayModeSupport support = bmdDisplayModeNotSupported;
    if (videoInput->DoesSupportVideoMode(displayMode->GetDisplayMode(), bmdFormat8BitYUV,
                                         bmdVideoInputFlagDefault, &support, nullptr) != S_OK)
        return fail("Checking support for video mode failed.");
    // Only plain support is accepted; a mode the card would have to convert is rejected.
    if (support != bmdDisplayModeSupported)
        return fail("Video mode not supported (without conversion).");

    // From here the input owns the callback through its references.
    videoInput->SetCallback(new DecklinkGrabberCallback(owner));

    writeWholeLine(stdout, "Enabling video input.");
    if (videoInput->EnableVideoInput(displayMode->GetDisplayMode(), bmdFormat8BitYUV,
                                     bmdVideoInputFlagDefault) != S_OK)
        return fail("Enabling video input failed.");

    writeWholeLine(stdout, "Starting video streaming.");
    if (videoInput->StartStreams() != S_OK)
        return fail("Starting video streaming failed.");
}

void DecklinkGrabber::stopCapture() {
    if (videoInput) {
        // The input's last release lets go of the callback; by then no frame notification runs.
        videoInput->StopStreams();
        videoInput->DisableVideoInput();
        videoInput->Release();
        videoInput = nullptr;
    }
    if (displayMode) {
        displayMode->Release();
        displayMode = nullptr;
    }
    if (captureDevice) {
        captureDevice->Release();
        captureDevice = nullptr;
    }
    if (deviceIterator) {
        deviceIterator->Release();
        deviceIterator = nullptr;
    }
}

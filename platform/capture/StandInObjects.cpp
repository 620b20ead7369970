#include "StandInObjects.h"

#include "TestPattern.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace standin {
namespace {

std::atomic<int> objectsAlive{0};

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// Reference counting and the interface query shared by every object but the input. The query
// answers the object itself for IUnknown and for its own interface ID, when it has one.
template <typename Interface> class Counted : public Interface {
public:
    Counted() { countObjectCreated(); }
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;

    HRESULT QueryInterface(REFIID iid, void **object) override {
        if (!object)
            return E_INVALIDARG;
        *object = nullptr;
        if (iid != IID_IUnknown)
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IUnknown *>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~Counted() override { countObjectDestroyed(); }

private:
    std::atomic<ULONG> references{1};
};

class DisplayMode final : public Counted<IDeckLinkDisplayMode> {
public:
    DisplayMode(std::shared_ptr<CardState> state, const StandInDisplayMode &mode)
        : state(std::move(state)), mode(mode) {}

    HRESULT GetName(DeckLinkString *name) override {
        if (!name)
            return E_INVALIDARG;
        *name = mode.name ? copyName(*mode.name) : nullptr;
        return mode.name ? S_OK : E_FAIL;
    }
    BMDDisplayMode GetDisplayMode() override { return mode.code; }
    std::int32_t GetWidth() override { return mode.width; }
    std::int32_t GetHeight() override { return mode.height; }
    HRESULT GetFrameRate(BMDTimeValue *frameDuration, BMDTimeScale *timeScale) override {
        if (!frameDuration || !timeScale)
            return E_INVALIDARG;
        *frameDuration = mode.frameDuration;
        *timeScale = mode.timeScale;
        return S_OK;
    }

private:
    const std::shared_ptr<CardState> state; // keeps `mode` alive
    const StandInDisplayMode &mode;
};

class DisplayModeIterator final : public Counted<IDeckLinkDisplayModeIterator> {
public:
    DisplayModeIterator(std::shared_ptr<CardState> state, const StandInDevice &device)
        : state(std::move(state)), device(device) {}

    HRESULT Next(IDeckLinkDisplayMode **mode) override {
        if (!mode)
            return E_INVALIDARG;
        *mode = nullptr;
        if (position >= device.modes.size())
            return S_FALSE;
        *mode = new DisplayMode(state, device.modes[position++]);
        return S_OK;
    }

private:
    const std::shared_ptr<CardState> state;
    const StandInDevice &device;
    std::size_t position = 0;
};

class Device final : public Counted<IDeckLink> {
public:
    Device(std::shared_ptr<CardState> state, std::size_t index)
        : state(std::move(state)), index(index) {}

    HRESULT QueryInterface(REFIID iid, void **object) override {
        if (!object || iid != IID_IDeckLinkInput)
            return Counted::QueryInterface(iid, object);
        *object = nullptr;
        if (!state->cards.devices[index].hasInput)
            return E_NOINTERFACE;
        *object = static_cast<IDeckLinkInput *>(new Input(state, index));
        return S_OK;
    }
    HRESULT GetModelName(DeckLinkString *name) override {
        if (!name)
            return E_INVALIDARG;
        const auto &modelName = state->cards.devices[index].modelName;
        *name = modelName ? copyName(*modelName) : nullptr;
        return modelName ? S_OK : E_FAIL;
    }

private:
    const std::shared_ptr<CardState> state;
    const std::size_t index;
};

class DeviceIterator final : public Counted<IDeckLinkIterator> {
public:
    explicit DeviceIterator(std::shared_ptr<CardState> state) : state(std::move(state)) {}

    HRESULT Next(IDeckLink **device) override {
        if (!device)
            return E_INVALIDARG;
        *device = nullptr;
        if (position >= state->cards.devices.size())
            return S_FALSE;
        *device = new Device(state, position++);
        return S_OK;
    }

private:
    const std::shared_ptr<CardState> state;
    std::size_t position = 0;
};

class VideoFrame final : public Counted<IDeckLinkVideoInputFrame> {
public:
    explicit VideoFrame(const FrameDescription &description) : description(description) {}

    std::int32_t GetWidth() override { return description.width; }
    std::int32_t GetHeight() override { return description.height; }
    std::int32_t GetRowBytes() override { return description.rowBytes; }
    BMDPixelFormat GetPixelFormat() override { return description.pixelFormat; }
    BMDFrameFlags GetFlags() override { return description.flags; }
    HRESULT GetBytes(void **buffer) override {
        if (!buffer)
            return E_INVALIDARG;
        *buffer = description.bytes;
        return description.bytesAnswer;
    }

private:
    const FrameDescription description;
};

// How long one frame of the mode lasts, or zero when the mode's rate makes no sense.
std::chrono::nanoseconds framePeriod(const StandInDisplayMode &mode) {
    if (mode.frameDuration <= 0 || mode.timeScale <= 0)
        return std::chrono::nanoseconds(0);
    const long double seconds =
        static_cast<long double>(mode.frameDuration) / static_cast<long double>(mode.timeScale);
    if (seconds > 3600)
        return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9L));
}

} // namespace

void countObjectCreated() {
    ++objectsAlive;
}

void countObjectDestroyed() {
    --objectsAlive;
}

DeckLinkString copyName(const std::u16string &name) {
    auto *copy = new char16_t[name.size() + 1];
    std::copy(name.begin(), name.end(), copy);
    copy[name.size()] = u'\0';
    countObjectCreated();
    return copy;
}

IDeckLinkIterator *createIterator(const StandInCardSet &cards) {
    return createIterator(std::make_shared<CardState>(cards));
}

IDeckLinkIterator *createIterator(const std::shared_ptr<CardState> &state) {
    return new DeviceIterator(state);
}

IDeckLinkVideoInputFrame *createFrame(const FrameDescription &description) {
    return new VideoFrame(description);
}

void CardState::logCall(std::string call) {
    std::lock_guard<std::mutex> lock(mutex);
    callLog.push_back(std::move(call));
}

std::vector<std::string> CardState::calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    return callLog;
}

void CardState::addInput(Input *input) {
    std::lock_guard<std::mutex> lock(mutex);
    inputs.push_back(input);
}

void CardState::removeInput(Input *input) {
    std::lock_guard<std::mutex> lock(mutex);
    inputs.erase(std::remove(inputs.begin(), inputs.end(), input), inputs.end());
}

bool CardState::withCallback(bool streamingOnly,
                             const std::function<void(IDeckLinkInputCallback *)> &notify) {
    Input *notifying = nullptr;
    IDeckLinkInputCallback *callback = nullptr;
    {
        // An input leaves the list before it waits for running notifications, so one that
        // begins a notification here stays alive until it ends.
        std::lock_guard<std::mutex> lock(mutex);
        for (Input *input : inputs) {
            callback = input->beginNotification(streamingOnly);
            if (callback) {
                notifying = input;
                break;
            }
        }
    }
    if (!notifying)
        return false;
    notify(callback);
    notifying->endNotification();
    return true;
}

Input::Input(std::shared_ptr<CardState> state, std::size_t deviceIndex)
    : state(std::move(state)), deviceIndex(deviceIndex) {
    countObjectCreated();
    this->state->addInput(this);
}

Input::~Input() {
    state->removeInput(this);
    IDeckLinkInputCallback *heldCallback = nullptr;
    {
        std::unique_lock<std::mutex> lock(mutex);
        stopStreaming(lock);
        heldCallback = callback;
        callback = nullptr;
    }
    if (heldCallback)
        state->logCall("input released, callback Release=" +
                       std::to_string(heldCallback->Release()));
    else
        state->logCall("input released");
    countObjectDestroyed();
}

HRESULT Input::QueryInterface(REFIID iid, void **object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDeckLinkInput)
        return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDeckLinkInput *>(this);
    return S_OK;
}

ULONG Input::AddRef() {
    return ++references;
}

ULONG Input::Release() {
    const ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

const StandInDevice &Input::device() const {
    return state->cards.devices[deviceIndex];
}

const StandInDisplayMode *Input::findMode(BMDDisplayMode code) const {
    for (const StandInDisplayMode &mode : device().modes)
        if (mode.code == code)
            return &mode;
    return nullptr;
}

HRESULT Input::DoesSupportVideoMode(BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                                    BMDVideoInputFlags flags, BMDDisplayModeSupport *result,
                                    IDeckLinkDisplayMode **resultDisplayMode) {
    state->logCall("DoesSupportVideoMode mode=" + hex(mode) + " pixelFormat=" + hex(pixelFormat) +
                   " flags=" + hex(flags) +
                   " preset=" + (result ? std::to_string(*result) : std::string("none")) +
                   " substitute=" + (resultDisplayMode ? "asked" : "none"));
    if (resultDisplayMode)
        *resultDisplayMode = nullptr;
    if (device().supportCheckAnswer != S_OK)
        return device().supportCheckAnswer;
    if (!result)
        return E_INVALIDARG;
    const StandInDisplayMode *known = findMode(mode);
    *result = known && pixelFormat == bmdFormat8BitYUV && flags == bmdVideoInputFlagDefault
                  ? known->support
                  : bmdDisplayModeNotSupported;
    return S_OK;
}

HRESULT Input::GetDisplayModeIterator(IDeckLinkDisplayModeIterator **iterator) {
    state->logCall("GetDisplayModeIterator");
    if (!iterator)
        return E_INVALIDARG;
    *iterator = nullptr;
    if (device().displayModeIteratorAnswer != S_OK)
        return device().displayModeIteratorAnswer;
    *iterator = new DisplayModeIterator(state, device());
    return S_OK;
}

HRESULT Input::EnableVideoInput(BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                                BMDVideoInputFlags flags) {
    state->logCall("EnableVideoInput mode=" + hex(mode) + " pixelFormat=" + hex(pixelFormat) +
                   " flags=" + hex(flags));
    if (device().enableAnswer != S_OK)
        return device().enableAnswer;
    const StandInDisplayMode *known = findMode(mode);
    if (!known || known->support != bmdDisplayModeSupported || pixelFormat != bmdFormat8BitYUV ||
        flags != bmdVideoInputFlagDefault)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex);
    if (streaming)
        return E_FAIL;
    enabledMode = known;
    return S_OK;
}

HRESULT Input::DisableVideoInput() {
    state->logCall("DisableVideoInput");
    std::lock_guard<std::mutex> lock(mutex);
    if (streaming)
        return E_FAIL;
    enabledMode = nullptr;
    return S_OK;
}

HRESULT Input::StartStreams() {
    state->logCall("StartStreams");
    if (device().startStreamsAnswer != S_OK)
        return device().startStreamsAnswer;
    std::lock_guard<std::mutex> lock(mutex);
    if (!enabledMode || streaming)
        return E_FAIL;
    if (device().testPattern) {
        if (framePeriod(*enabledMode) <= std::chrono::nanoseconds(0))
            return E_FAIL;
        painterStop = false;
        painter = std::thread(&Input::runTestPattern, this, *enabledMode);
    }
    streaming = true;
    return S_OK;
}

HRESULT Input::StopStreams() {
    state->logCall("StopStreams");
    std::unique_lock<std::mutex> lock(mutex);
    const bool wasStreaming = streaming;
    stopStreaming(lock);
    return wasStreaming ? S_OK : E_FAIL;
}

HRESULT Input::SetCallback(IDeckLinkInputCallback *newCallback) {
    ULONG count = 0;
    if (newCallback)
        count = newCallback->AddRef();
    state->logCall("SetCallback AddRef=" + std::to_string(count));
    IDeckLinkInputCallback *previous = nullptr;
    {
        // A notification that is running keeps the callback it began with.
        std::unique_lock<std::mutex> lock(mutex);
        notificationsDone.wait(lock, [this] { return notificationsRunning == 0; });
        previous = callback;
        callback = newCallback;
    }
    if (previous)
        previous->Release();
    return S_OK;
}

IDeckLinkInputCallback *Input::beginNotification(bool streamingOnly) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!callback || (streamingOnly && !streaming))
        return nullptr;
    ++notificationsRunning;
    return callback;
}

void Input::endNotification() {
    // Notified under the lock: the moment it is released a waiting stop may return and the input
    // may be destroyed with its condition variable.
    std::lock_guard<std::mutex> lock(mutex);
    --notificationsRunning;
    notificationsDone.notify_all();
}

void Input::stopStreaming(std::unique_lock<std::mutex> &lock) {
    streaming = false;
    painterStop = true;
    wakePainter.notify_all();
    notificationsDone.wait(lock, [this] { return notificationsRunning == 0; });
    std::thread ending = std::move(painter);
    if (ending.joinable()) {
        lock.unlock();
        ending.join();
        lock.lock();
    }
}

void Input::runTestPattern(StandInDisplayMode mode) {
    const auto period = framePeriod(mode);
    TestPattern pattern(mode.width, mode.height);
    auto due = std::chrono::steady_clock::now();
    for (std::uint64_t frameNumber = 0;; ++frameNumber) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            due += period;
            if (wakePainter.wait_until(lock, due, [this] { return painterStop; }))
                return;
            // A card that fell behind drops the frames it missed instead of rushing to catch up.
            const auto now = std::chrono::steady_clock::now();
            if (now - due > period)
                due = now;
        }
        pattern.paint(frameNumber);
        FrameDescription description;
        description.width = mode.width;
        description.height = mode.height;
        description.rowBytes = pattern.rowBytes();
        description.bytes = pattern.bytes();
        IDeckLinkVideoInputFrame *frame = createFrame(description);
        IDeckLinkInputCallback *notified = beginNotification(true);
        if (notified) {
            notified->VideoInputFrameArrived(frame, nullptr);
            endNotification();
        }
        frame->Release();
    }
}

} // namespace standin

int deckLinkObjectsAlive() {
    return standin::objectsAlive.load();
}

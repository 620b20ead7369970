#include "StandInObjects.h"

#include "TestPattern.h"

#include <algorithm>
#include <chrono>

namespace standin {
namespace {

// How long one frame of the mode lasts, or zero when the mode's rate makes no sense.
std::chrono::nanoseconds framePeriod(const StandInDisplayMode &mode) {
    // A non-positive duration or scale gives zero, which StartStreams refuses for a test-pattern
    // device.
    if (mode.frameDuration <= 0 || mode.timeScale <= 0)
        return std::chrono::nanoseconds(0);
    // The default mode, 1000 over 25000, gives 0.04 seconds, so 40,000,000 ns per frame, 25 frames
    // a second.
    const long double seconds =
        static_cast<long double>(mode.frameDuration) / static_cast<long double>(mode.timeScale);
    // A frame longer than an hour counts as nonsense too, which keeps the nanosecond count well
    // inside int64.
    if (seconds > 3600)
        return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9L));
}

} // namespace

void CardState::logCall(std::string call, Caller caller) {
    // With recording off the call text is dropped without taking the lock.
    if (!recordsCalls)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    callLog.emplace_back(caller, std::move(call));
}

// Copies every logged text in logging order, whoever made the call.
std::vector<std::string> CardState::calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> all;
    for (const auto &entry : callLog)
        all.push_back(entry.second);
    return all;
}

// Keeps only the texts of the given caller, still in logging order.
std::vector<std::string> CardState::calls(Caller caller) const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> made;
    for (const auto &entry : callLog)
        if (entry.first == caller)
            made.push_back(entry.second);
    return made;
}

void CardState::addInput(Input *input) {
    std::lock_guard<std::mutex> lock(mutex);
    inputs.push_back(input);
}

void CardState::removeInput(Input *input) {
    std::lock_guard<std::mutex> lock(mutex);
    // Erase-remove drops every entry of this input, so a duplicate registration cannot outlive it.
    inputs.erase(std::remove(inputs.begin(), inputs.end(), input), inputs.end());
}

bool CardState::withCallback(bool streamingOnly,
                             const std::function<void(IDeckLinkInputCallback *)> &notify) {
    // Only the first input in list order that begins a notification is notified; false means none
    // had a callback, or none was streaming when streamingOnly is set.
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
    // The callback runs outside the card's mutex, so it may call into the card state, whose
    // logging takes that mutex, without blocking.
    notify(callback);
    notifying->endNotification();
    return true;
}

Input::Input(std::shared_ptr<CardState> state, std::size_t deviceIndex)
    : state(std::move(state)), deviceIndex(deviceIndex) {
    countObjectCreated();
    // this->state is needed because the parameter of the same name was moved from.
    this->state->addInput(this);
}

Input::~Input() {
    // Leaving the list first means withCallback cannot begin a new notification while
    // stopStreaming below waits for the running ones.
    state->removeInput(this);
    IDeckLinkInputCallback *heldCallback = nullptr;
    {
        std::unique_lock<std::mutex> lock(mutex);
        stopStreaming(lock);
        heldCallback = callback;
        callback = nullptr;
    }
    // The held callback is released outside the input's mutex, and the count it returns is logged.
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
    // The reference taken here belongs to the caller, who must release it.
    AddRef();
    *object = static_cast<IDeckLinkInput *>(this);
    return S_OK;
}

ULONG Input::AddRef() {
    return ++references;
}

ULONG Input::Release() {
    // The count is kept in a local before a possible delete, so no member is read after the object
    // is gone.
    const ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

const StandInDevice &Input::device() const {
    return state->cards.devices[deviceIndex];
}

// The first mode with the code wins when a device lists a code twice.
const StandInDisplayMode *Input::findMode(BMDDisplayMode code) const {
    for (const StandInDisplayMode &mode : device().modes)
        if (mode.code == code)
            return &mode;
    return nullptr;
}

HRESULT Input::DoesSupportVideoMode(BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                                    BMDVideoInputFlags flags, BMDDisplayModeSupport *result,
                                    IDeckLinkDisplayMode **resultDisplayMode) {
    // Logged before any check, so refused calls appear too; preset records what the caller had
    // placed in *result.
    state->logCall("DoesSupportVideoMode mode=" + hexCode(mode) +
                   " pixelFormat=" + hexCode(pixelFormat) + " flags=" + hexCode(flags) +
                   " preset=" + (result ? std::to_string(*result) : std::string("none")) +
                   " substitute=" + (resultDisplayMode ? "asked" : "none"));
    // The substitute mode is always cleared and never filled.
    if (resultDisplayMode)
        *resultDisplayMode = nullptr;
    // A scripted failure takes precedence over the argument check: a null result with a failing
    // answer returns that answer.
    if (device().supportCheckAnswer != S_OK)
        return device().supportCheckAnswer;
    if (!result)
        return E_INVALIDARG;
    // A known mode with 8-bit YUV and default flags reports its own support value, so a mode set
    // to "with conversion" reports 2; anything else reports not supported, still with S_OK.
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
    *iterator = createDisplayModeIterator(state, device());
    return S_OK;
}

HRESULT Input::EnableVideoInput(BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                                BMDVideoInputFlags flags) {
    state->logCall("EnableVideoInput mode=" + hexCode(mode) +
                   " pixelFormat=" + hexCode(pixelFormat) + " flags=" + hexCode(flags));
    if (device().enableAnswer != S_OK)
        return device().enableAnswer;
    const StandInDisplayMode *known = findMode(mode);
    // Enabling needs support exactly without conversion, so a mode reported as supported with
    // conversion is refused here.
    if (!known || known->support != bmdDisplayModeSupported || pixelFormat != bmdFormat8BitYUV ||
        flags != bmdVideoInputFlagDefault)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex);
    if (streaming)
        return E_FAIL;
    // The pointer points into the device's modes vector, so it stays valid only while that vector
    // is unchanged.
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
    // Without an enabled mode, or when already streaming, the start fails.
    if (!enabledMode || streaming)
        return E_FAIL;
    if (device().testPattern) {
        if (framePeriod(*enabledMode) <= std::chrono::nanoseconds(0))
            return E_FAIL;
        painterStop = false;
        // The painter gets its own copy of the mode, so it never reads through enabledMode.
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
    // Stopping a stream that is not running still runs stopStreaming, but answers E_FAIL.
    return wasStreaming ? S_OK : E_FAIL;
}

HRESULT Input::SetCallback(IDeckLinkInputCallback *newCallback) {
    ULONG count = 0;
    // The new callback gets its reference before the wait, and the count it returns is logged.
    if (newCallback)
        count = newCallback->AddRef();
    state->logCall("SetCallback AddRef=" + std::to_string(count));
    IDeckLinkInputCallback *previous = nullptr;
    {
        // A notification that is running keeps the callback it began with.
        std::unique_lock<std::mutex> lock(mutex);
        // The wait releases the mutex meanwhile, so running notifications can end.
        notificationsDone.wait(lock, [this] { return notificationsRunning == 0; });
        previous = callback;
        callback = newCallback;
    }
    // The previous callback is released outside the lock, after it can no longer be handed out.
    if (previous)
        previous->Release();
    return S_OK;
}

IDeckLinkInputCallback *Input::beginNotification(bool streamingOnly) {
    std::lock_guard<std::mutex> lock(mutex);
    // No callback, or streaming required but stopped, gives null and counts nothing.
    if (!callback || (streamingOnly && !streaming))
        return nullptr;
    // Every non-null answer must be paired with exactly one endNotification.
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
    // Clearing the flags first keeps new streaming-only notifications from beginning and wakes the
    // painter from its wait.
    streaming = false;
    painterStop = true;
    wakePainter.notify_all();
    // Waits for every running notification, including those not limited to streaming.
    notificationsDone.wait(lock, [this] { return notificationsRunning == 0; });
    // The thread is moved out so the member is empty afterwards; the join happens outside the lock
    // because the painter takes the mutex each frame.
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
            // A true answer means painterStop was set and the thread ends; otherwise it woke at
            // the due time.
            if (wakePainter.wait_until(lock, due, [this] { return painterStop; }))
                return;
            // A card that fell behind drops the frames it missed instead of rushing to catch up.
            const auto now = std::chrono::steady_clock::now();
            // With a 40 ms period and now 100 ms past due, due becomes now, so the next frame
            // comes 40 ms later rather than back to back.
            if (now - due > period)
                due = now;
        }
        // Painting and delivery run outside the mutex, so a stop can set painterStop meanwhile.
        pattern.paint(frameNumber);
        StandInFrame description;
        description.width = mode.width;
        description.height = mode.height;
        description.rowBytes = pattern.rowBytes();
        description.bytes = pattern.bytes();
        IDeckLinkVideoInputFrame *frame = createFrame(description);
        // Only a streaming input is notified, so once a stop has begun no further frame is
        // delivered.
        IDeckLinkInputCallback *notified = beginNotification(true);
        if (notified) {
            notified->VideoInputFrameArrived(frame, nullptr);
            endNotification();
        }
        // The painter's reference is given back each frame, whether or not a callback was
        // notified.
        frame->Release();
    }
}

} // namespace standin

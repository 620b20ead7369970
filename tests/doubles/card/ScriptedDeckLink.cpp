/*
 * Lets a test own a scripted card set. Constructing a ScriptedDeckLink makes a shared CardState
 * and installs it for the whole process, and the global CoCreateInstance here logs each call to
 * the installed state and passes creation on to it. Destruction uninstalls the state only if it is
 * still the one installed. All the deliver, notify and query methods go through
 * CardState::withCallback, which runs the action on the calling thread and reports whether a
 * callback was there to run it; its first argument is true exactly where running streams are
 * required.
 */
#include "ScriptedDeckLink.h"

#include "StandInObjects.h"

#include <mutex>

namespace {

std::mutex installationMutex;
std::shared_ptr<standin::CardState> installed;

// Returns a copy of the shared pointer taken under the lock, so a caller keeps the state alive
// even if its ScriptedDeckLink is destroyed in the meantime.
std::shared_ptr<standin::CardState> installedScriptedCards() {
    std::lock_guard<std::mutex> lock(installationMutex);
    return installed;
}

} // namespace

// With nothing installed the machine has no driver, as the program's stand-in has by default.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown *outer, std::uint32_t classContext,
                         REFIID interfaceId, void **object) {
    const auto scripted = installedScriptedCards();
    // With nothing installed no call is logged, and the null state passes on to createInstance.
    if (scripted)
        scripted->logCall("CoCreateInstance class=" + standin::guidText(classId) +
                              " outer=" + (outer ? "given" : "none") +
                              " context=" + std::to_string(classContext) +
                              " interface=" + standin::guidText(interfaceId),
                          standin::Caller::otherObject);
    return standin::createInstance(scripted, classId, interfaceId, object);
}

ScriptedDeckLink::ScriptedDeckLink(StandInCardSet cards)
    : state(std::make_shared<standin::CardState>(std::move(cards), true)) {
    std::lock_guard<std::mutex> lock(installationMutex);
    installed = state;
}

ScriptedDeckLink::~ScriptedDeckLink() {
    std::lock_guard<std::mutex> lock(installationMutex);
    // A ScriptedDeckLink made later may have replaced this one, and its installation is left in
    // place.
    if (installed == state)
        installed.reset();
}

std::vector<std::string> ScriptedDeckLink::inputCalls() const {
    return state->calls(standin::Caller::videoInput);
}

std::vector<std::string> ScriptedDeckLink::calls() const {
    return state->calls();
}

bool ScriptedDeckLink::deliverFrame(const ScriptedFrame &frame) {
    IDeckLinkVideoInputFrame *videoFrame = standin::createFrame(frame);
    const bool delivered =
        state->withCallback(true, [videoFrame](IDeckLinkInputCallback *callback) {
            callback->VideoInputFrameArrived(videoFrame, nullptr);
        });
    // The reference from createFrame is dropped after the callback has returned, whether or not
    // the frame was delivered.
    videoFrame->Release();
    return delivered;
}

bool ScriptedDeckLink::deliverNotificationWithoutFrame() {
    return state->withCallback(true, [](IDeckLinkInputCallback *callback) {
        callback->VideoInputFrameArrived(nullptr, nullptr);
    });
}

bool ScriptedDeckLink::notifyFormatChanged(HRESULT *answer) {
    // *answer is written only when a callback ran; otherwise it keeps its earlier value.
    return state->withCallback(true, [answer](IDeckLinkInputCallback *callback) {
        *answer = callback->VideoInputFormatChanged(0, nullptr, 0);
    });
}

bool ScriptedDeckLink::queryCallback(REFIID iid, HRESULT *answer, void **object) {
    // false: the held callback is reached whether or not streams run.
    return state->withCallback(false, [&](IDeckLinkInputCallback *callback) {
        *answer = callback->QueryInterface(iid, object);
    });
}

bool ScriptedDeckLink::useHeldCallback(const std::function<void(IDeckLinkInputCallback *)> &use) {
    return state->withCallback(false, use);
}

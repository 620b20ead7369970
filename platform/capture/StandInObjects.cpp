#include "StandInObjects.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace standin {
namespace {

// Net count of countObjectCreated minus countObjectDestroyed calls; deckLinkObjectsAlive reads it,
// so a nonzero value means something handed out is still live.
std::atomic<int> objectsAlive{0};

// Reference counting and the interface query shared by every object but the input. The query
// answers the object itself for IUnknown and for its own interface ID, when it has one. The last
// release deletes through this class, so its destructor is virtual; being first declared here, it
// takes table slots after every operation of the interface and moves none of them.
template <typename Interface> class Counted : public Interface {
public:
    Counted() { countObjectCreated(); }
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;

    // Answers only IUnknown, whatever the object's own interface; any other ID leaves *object null
    // and returns E_NOINTERFACE. A successful answer adds the reference the caller must release.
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
        // The count is read into a local before the delete, so the return never touches the freed
        // object.
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Counted() { countObjectDestroyed(); }

private:
    // Starts at 1: the creator's reference belongs to whoever receives the new object.
    std::atomic<ULONG> references{1};
};

class DisplayMode final : public Counted<IDeckLinkDisplayMode> {
public:
    DisplayMode(std::shared_ptr<CardState> state, const StandInDisplayMode &mode)
        : state(std::move(state)), mode(mode) {}
    ~DisplayMode() override {
        state->logCall("display mode " + hexCode(mode.code) + " released", Caller::otherObject);
    }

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
    ~DisplayModeIterator() override {
        state->logCall("display-mode iterator released", Caller::otherObject);
    }

    HRESULT Next(IDeckLinkDisplayMode **mode) override {
        if (!mode)
            return E_INVALIDARG;
        *mode = nullptr;
        // Modes come out in the device's order, one new DisplayMode per call; past the last one,
        // *mode stays null and every later call answers S_FALSE.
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
    ~Device() override {
        state->logCall("device " + std::to_string(index) + " released", Caller::otherObject);
    }

    HRESULT QueryInterface(REFIID iid, void **object) override {
        // Every query is logged, whatever its ID. A null out pointer or any ID other than the
        // input's goes to Counted, which answers only IUnknown. Each successful input query makes
        // a new Input, so two queries give two separate inputs.
        state->logCall("device " + std::to_string(index) + " QueryInterface iid=" + guidText(iid),
                       Caller::otherObject);
        if (!object || iid != IID_IDeckLinkInput)
            return Counted::QueryInterface(iid, object);
        *object = nullptr;
        // A device described without an input answers E_NOINTERFACE with *object null.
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
    ~DeviceIterator() override { state->logCall("device iterator released", Caller::otherObject); }

    HRESULT Next(IDeckLink **device) override {
        if (!device)
            return E_INVALIDARG;
        *device = nullptr;
        // Each call makes a fresh Device for the next index, so releasing one does not affect the
        // others.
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
    // The description is copied, so the frame outlives the caller's description; the frame holds
    // no CardState and logs nothing.
    explicit VideoFrame(const StandInFrame &description) : description(description) {}

    std::int32_t GetWidth() override { return description.width; }
    std::int32_t GetHeight() override { return description.height; }
    std::int32_t GetRowBytes() override { return description.rowBytes; }
    BMDPixelFormat GetPixelFormat() override { return description.pixelFormat; }
    BMDFrameFlags GetFlags() override { return description.flags; }
    HRESULT GetBytes(void **buffer) override {
        if (!buffer)
            return E_INVALIDARG;
        // The interface hands out writable bytes; no one writes to a captured frame.
        *buffer = const_cast<void *>(description.bytes);
        // A description without bytes answers its own bytesAnswer with a null buffer, so a frame
        // can be made to fail GetBytes.
        return description.bytes ? S_OK : description.bytesAnswer;
    }

private:
    const StandInFrame description;
};

} // namespace

void countObjectCreated() {
    ++objectsAlive;
}

void countObjectDestroyed() {
    --objectsAlive;
}

std::string hexCode(std::uint32_t code) {
    char text[16];
    // Eight digits with leading zeros: 0x1A2B gives "00001A2B".
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(code));
    return text;
}

std::string guidText(const GUID &id) {
    char text[48];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(id.data1), static_cast<unsigned>(id.data2),
                  static_cast<unsigned>(id.data3), id.data4[0], id.data4[1], id.data4[2],
                  id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
    return text;
}

DeckLinkString copyName(const std::u16string &name) {
    auto *copy = new char16_t[name.size() + 1];
    std::copy(name.begin(), name.end(), copy);
    copy[name.size()] = u'\0';
    // The copy counts as a live object until it is given back, so a name that is never freed shows
    // in deckLinkObjectsAlive.
    countObjectCreated();
    return copy;
}

HRESULT createInstance(const std::shared_ptr<CardState> &state, REFCLSID classId,
                       REFIID interfaceId, void **object) {
    // Checks run in order: null out pointer, then missing state or wrong class, then wrong
    // interface; each failure after the first leaves *object null.
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (!state || classId != CLSID_CDeckLinkIterator)
        return REGDB_E_CLASSNOTREG;
    if (interfaceId != IID_IDeckLinkIterator)
        return E_NOINTERFACE;
    // The answer is always the card set's creationAnswer, whether or not an iterator was made;
    // without a driver, *object stays null.
    if (state->cards.driverInstalled)
        *object = static_cast<IDeckLinkIterator *>(new DeviceIterator(state));
    return state->cards.creationAnswer;
}

IDeckLinkDisplayModeIterator *createDisplayModeIterator(const std::shared_ptr<CardState> &state,
                                                        const StandInDevice &device) {
    return new DisplayModeIterator(state, device);
}

IDeckLinkVideoInputFrame *createFrame(const StandInFrame &description) {
    return new VideoFrame(description);
}

} // namespace standin

int deckLinkObjectsAlive() {
    return standin::objectsAlive.load();
}

#pragma once

// The capture card's interface set, as the grabber sees it: reference-counted interfaces whose
// operations keep their positions in the table (the three of IUnknown first). Positions that the
// grabber never calls are held by reserved slots so every used operation sits where the card's
// driver expects it. A build against the vendor's own SDK replaces this folder and nothing else.
//
// The base has no virtual destructor: one would take table slots right after Release and move
// every later operation. Objects are never deleted through an interface; each deletes itself
// through its own type on its last release.

#include <cstdint>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

struct GUID {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
using REFIID = const GUID &;
using REFCLSID = const GUID &;
bool operator==(const GUID &a, const GUID &b);
inline bool operator!=(const GUID &a, const GUID &b) {
    return !(a == b);
}

// Wide-character names handed out by the card: 16-bit units, zero-terminated, owned by the
// caller and given back with freeDeckLinkString.
using DeckLinkString = char16_t *;
void freeDeckLinkString(DeckLinkString name);

using BMDDisplayMode = std::uint32_t;
using BMDPixelFormat = std::uint32_t;
using BMDVideoInputFlags = std::uint32_t;
using BMDDisplayModeSupport = std::uint32_t;
using BMDFrameFlags = std::uint32_t;
using BMDTimeValue = std::int64_t;
using BMDTimeScale = std::int64_t;

constexpr BMDPixelFormat bmdFormat8BitYUV = 0x32767579; // '2vuy': U, Y0, V, Y1 per pixel pair
constexpr BMDVideoInputFlags bmdVideoInputFlagDefault = 0;
constexpr BMDDisplayModeSupport bmdDisplayModeNotSupported = 0;
constexpr BMDDisplayModeSupport bmdDisplayModeSupported = 1; // without conversion
constexpr BMDDisplayModeSupport bmdDisplayModeSupportedWithConversion = 2;
constexpr BMDFrameFlags bmdFrameHasNoInputSource = 0x80000000u; // bit 31

constexpr std::uint32_t CLSCTX_ALL = 23;

extern const GUID CLSID_CDeckLinkIterator; // {1F2E109A-8F4F-49E4-9203-135595CB6FA5}
extern const GUID IID_IDeckLinkIterator;   // {50FB36CD-3063-4B73-BDBB-958087F2D8BA}
extern const GUID IID_IDeckLinkInput;      // {AF22762B-DFAC-4846-AA79-FA8883560995}
extern const GUID IID_IUnknown;            // {00000000-0000-0000-C000-000000000046}

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void **object) = 0; // 0
    virtual ULONG AddRef() = 0;                                    // 1
    virtual ULONG Release() = 0;                                   // 2

protected:
    ~IUnknown() = default;
};

class IDeckLinkDisplayMode : public IUnknown {
public:
    virtual HRESULT GetName(DeckLinkString *name) = 0;                                      // 3
    virtual BMDDisplayMode GetDisplayMode() = 0;                                            // 4
    virtual std::int32_t GetWidth() = 0;                                                    // 5
    virtual std::int32_t GetHeight() = 0;                                                   // 6
    virtual HRESULT GetFrameRate(BMDTimeValue *frameDuration, BMDTimeScale *timeScale) = 0; // 7
};

class IDeckLinkDisplayModeIterator : public IUnknown {
public:
    virtual HRESULT Next(IDeckLinkDisplayMode **mode) = 0; // 3
};

class IDeckLinkVideoInputFrame : public IUnknown {
public:
    virtual std::int32_t GetWidth() = 0;         // 3
    virtual std::int32_t GetHeight() = 0;        // 4
    virtual std::int32_t GetRowBytes() = 0;      // 5
    virtual BMDPixelFormat GetPixelFormat() = 0; // 6
    virtual BMDFrameFlags GetFlags() = 0;        // 7
    virtual HRESULT GetBytes(void **buffer) = 0; // 8
};

class IDeckLinkAudioInputPacket : public IUnknown {};

class IDeckLinkInputCallback : public IUnknown {
public:
    virtual HRESULT VideoInputFormatChanged(std::uint32_t events, IDeckLinkDisplayMode *mode,
                                            std::uint32_t flags) = 0; // 3
    virtual HRESULT VideoInputFrameArrived(IDeckLinkVideoInputFrame *videoFrame,
                                           IDeckLinkAudioInputPacket *audioPacket) = 0; // 4
};

class IDeckLinkInput : public IUnknown {
public:
    virtual HRESULT DoesSupportVideoMode(BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                                         BMDVideoInputFlags flags, BMDDisplayModeSupport *result,
                                         IDeckLinkDisplayMode **resultDisplayMode) = 0;  // 3
    virtual HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator **iterator) = 0; // 4
    virtual HRESULT reserved5() = 0;                                                     // 5
    virtual HRESULT EnableVideoInput(BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                                     BMDVideoInputFlags flags) = 0;    // 6
    virtual HRESULT DisableVideoInput() = 0;                           // 7
    virtual HRESULT reserved8() = 0;                                   // 8
    virtual HRESULT reserved9() = 0;                                   // 9
    virtual HRESULT reserved10() = 0;                                  // 10
    virtual HRESULT reserved11() = 0;                                  // 11
    virtual HRESULT reserved12() = 0;                                  // 12
    virtual HRESULT StartStreams() = 0;                                // 13
    virtual HRESULT StopStreams() = 0;                                 // 14
    virtual HRESULT reserved15() = 0;                                  // 15
    virtual HRESULT reserved16() = 0;                                  // 16
    virtual HRESULT SetCallback(IDeckLinkInputCallback *callback) = 0; // 17
};

class IDeckLink : public IUnknown {
public:
    virtual HRESULT GetModelName(DeckLinkString *name) = 0; // 3
};

class IDeckLinkIterator : public IUnknown {
public:
    virtual HRESULT Next(IDeckLink **device) = 0; // 3
};

// Stand-in for the system's object creation. Without a driver the out-reference stays empty.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown *outer, std::uint32_t classContext,
                         REFIID interfaceId, void **object);

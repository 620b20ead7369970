#include "DeckLinkApi.h"

#include "ScriptedDeckLink.h"
#include "StandInObjects.h"
#include "VirtualCard.h"

#include <cstdlib>
#include <cstring>

bool operator==(const GUID &a, const GUID &b) {
    // Compares the whole struct byte by byte, so two GUIDs are equal only when all four fields
    // match.
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

void freeDeckLinkString(DeckLinkString name) {
    // A null name is ignored and not counted, so the live-object count drops only for names
    // actually handed out.
    if (!name)
        return;
    delete[] name;
    standin::countObjectDestroyed();
}

const GUID CLSID_CDeckLinkIterator = {
    0x1F2E109A, 0x8F4F, 0x49E4, {0x92, 0x03, 0x13, 0x55, 0x95, 0xCB, 0x6F, 0xA5}};
const GUID IID_IDeckLinkIterator = {
    0x50FB36CD, 0x3063, 0x4B73, {0xBD, 0xBB, 0x95, 0x80, 0x87, 0xF2, 0xD8, 0xBA}};
const GUID IID_IDeckLinkInput = {
    0xAF22762B, 0xDFAC, 0x4846, {0xAA, 0x79, 0xFA, 0x88, 0x83, 0x56, 0x09, 0x95}};
const GUID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

bool virtualCardWanted() {
    const char *choice = std::getenv("RECORDER_CAPTURE");
    return choice && std::strcmp(choice, "virtual") == 0;
}

} // namespace

// The driver that answers is, in this order: a scripted card set installed by a test, the virtual
// card when RECORDER_CAPTURE=virtual, else none, as on a machine without the driver.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown * /*outer*/, std::uint32_t /*classContext*/,
                         REFIID interfaceId, void **object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    const auto scripted = installedScriptedCards();
    // With neither a scripted set nor the virtual card chosen, every request answers class not
    // registered.
    if (!scripted && !virtualCardWanted())
        return REGDB_E_CLASSNOTREG;
    if (classId != CLSID_CDeckLinkIterator)
        return REGDB_E_CLASSNOTREG;
    // The right class asked for through another interface answers E_NOINTERFACE, with the out
    // pointer still null.
    if (interfaceId != IID_IDeckLinkIterator)
        return E_NOINTERFACE;
    if (!scripted) {
        *object = standin::createIterator(virtualCardSet());
        return S_OK;
    }
    // The answer is creationAnswer whatever was handed out, so a test can pair an iterator with a
    // failing status, or S_OK with no object.
    if (scripted->cards.driverInstalled)
        *object = standin::createIterator(scripted);
    return scripted->cards.creationAnswer;
}

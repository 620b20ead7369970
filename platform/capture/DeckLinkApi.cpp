#include "DeckLinkApi.h"

#include <cstring>

// Placeholder until the stand-in card lands: a machine without the driver.

bool operator==(const GUID &a, const GUID &b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

void freeDeckLinkString(DeckLinkString name) {
    delete[] name;
}

const GUID CLSID_CDeckLinkIterator = {
    0x1F2E109A, 0x8F4F, 0x49E4, {0x92, 0x03, 0x13, 0x55, 0x95, 0xCB, 0x6F, 0xA5}};
const GUID IID_IDeckLinkIterator = {
    0x50FB36CD, 0x3063, 0x4B73, {0xBD, 0xBB, 0x95, 0x80, 0x87, 0xF2, 0xD8, 0xBA}};
const GUID IID_IDeckLinkInput = {
    0xAF22762B, 0xDFAC, 0x4846, {0xAA, 0x79, 0xFA, 0x88, 0x83, 0x56, 0x09, 0x95}};
const GUID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT CoCreateInstance(REFCLSID, IUnknown *, std::uint32_t, REFIID, void **object) {
    if (object)
        *object = nullptr;
    return E_FAIL;
}

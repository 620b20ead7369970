#include "DeckLinkApi.h"

#include "StandInObjects.h"
#include "VirtualCard.h"

#include <cstdlib>
#include <cstring>

namespace {

bool virtualCardWanted() {
    const char *choice = std::getenv("RECORDER_CAPTURE");
    return choice && std::strcmp(choice, "virtual") == 0;
}

} // namespace

// The virtual card answers when RECORDER_CAPTURE=virtual; otherwise nothing does, as on a machine
// without the driver.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown * /*outer*/, std::uint32_t /*classContext*/,
                         REFIID interfaceId, void **object) {
    const auto cards =
        virtualCardWanted() ? std::make_shared<standin::CardState>(virtualCardSet()) : nullptr;
    return standin::createInstance(cards, classId, interfaceId, object);
}

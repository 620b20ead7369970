// Any byte string as a tracking datagram: the receiver's check and store, and both text
// readers on the same bytes. A malformed datagram must leave the receiver's state untouched,
// and a stored one must keep the ring's indices in range.

#include "TrackingReceiverState.h"
#include "TrackingText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size <= static_cast<std::size_t>(vkxMaxDatagramSize)) {
        vkxReceiverState state{};
        state.readIndex = 7; // somewhere in the middle of the ring, with records waiting
        state.writeIndex = 3;
        state.newRecordCount = 12;
        vkxReceiverState before;
        std::memcpy(&before, &state, sizeof state);
        const int status = vkxNetStoreDatagram(&state, data, size);
        if (status != vkxNetOk && std::memcmp(&before, &state, sizeof state) != 0)
            std::abort();
        if (status != vkxNetOk && status != vkxNetInvalidVersion)
            std::abort();
        if (state.readIndex < 0 || state.readIndex >= vkxRingSize || state.writeIndex < 0 ||
            state.writeIndex >= vkxRingSize || state.writeIndex == state.readIndex)
            std::abort();
    }
    const auto *text = reinterpret_cast<const char *>(data);
    vkxCameraParams params;
    vkxParseParamsText(text, size, &params);
    vkxCameraConstants constants;
    vkxParseConstantsText(text, size, &constants);
    TextCursor cursor{text, text + size};
    skipTokens(cursor, 3);
    if (cursor.next < text || cursor.next > text + size)
        std::abort();
    return 0;
}

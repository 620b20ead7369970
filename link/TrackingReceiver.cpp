/*
 * Implements the receiver: every read first drains the socket through vkxNetReceive, which hands
 * each datagram to vkxNetStoreDatagram, and then answers from the state. Parameter records go into
 * a 16-slot ring whose readIndex and writeIndex name the last slot read and the last written, so
 * equal indices mean empty. A constants datagram overwrites the single stored record and marks it
 * available. Drops are counted in the state until vkxNetTakeDropped hands them out.
 */
#include "FiniteFields.h"
#include "TrackingReceiverState.h"
#include "TrackingText.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// A datagram opens with an 8-byte header: six magic bytes, a type byte (P or C) and an encoding
// byte (A for text, B for binary); binary datagrams are then exactly 208 or 72 bytes.
constexpr unsigned char magic[6] = {'D', 'M', 'C', '0', '1', 0};
constexpr std::size_t headerSize = 8;
constexpr std::size_t binaryParamsSize = headerSize + sizeof(vkxCameraParams);
constexpr std::size_t binaryConstantsSize = headerSize + sizeof(vkxCameraConstants);

// A state passes only with a socket and the non-blocking mark that vkxNetOpen sets, so the drain
// never waits on the socket.
bool isUsable(const vkxReceiverState *state) {
    return state && state->udpSocket != udp::invalidSocket && state->nonBlocking;
}

// Advancing writeIndex before writing means equal indices stay empty, so at most 15 records wait;
// storing a 16th moves readIndex on and the oldest waiting record is lost.
void storeParams(vkxReceiverState *state, const vkxCameraParams &record) {
    state->writeIndex = (state->writeIndex + 1) % vkxRingSize;
    if (state->writeIndex == state->readIndex) // full: the oldest waiting record goes
        state->readIndex = (state->readIndex + 1) % vkxRingSize;
    state->ring[state->writeIndex] = record;
    // Only the zero test of the count matters and every hand-out recomputes it; stopping at
    // the top keeps an endless burst between two reads from overflowing it.
    if (state->newRecordCount < std::numeric_limits<std::int32_t>::max())
        ++state->newRecordCount;
}

// Saturates at 4294967295 instead of wrapping to 0 during a long flood between takes.
void countDrop(std::uint32_t &count) {
    if (count < std::numeric_limits<std::uint32_t>::max())
        ++count;
}

} // namespace

int vkxNetStoreDatagram(vkxReceiverState *state, const unsigned char *datagram,
                        std::size_t length) {
    // The length test comes first so memcmp never reads past a short datagram; a bare 8-byte
    // header with no body byte is malformed.
    if (length < headerSize + 1 || std::memcmp(datagram, magic, sizeof magic) != 0)
        return vkxNetInvalidVersion;
    const unsigned char type = datagram[6];
    const unsigned char encoding = datagram[7];
    if ((type != 'P' && type != 'C') || (encoding != 'A' && encoding != 'B'))
        return vkxNetInvalidVersion;
    const unsigned char *body = datagram + headerSize;
    const std::size_t bodyLength = length - headerSize;
    const auto *text = reinterpret_cast<const char *>(body);

    if (type == 'C') {
        vkxCameraConstants record;
        if (encoding == 'B') {
            // A binary body must match the record size exactly, neither truncated nor padded.
            if (length != binaryConstantsSize)
                return vkxNetInvalidVersion;
            std::memcpy(&record, body, sizeof record);
        } else if (!vkxParseConstantsText(text, bodyLength, &record)) {
            return vkxNetInvalidVersion;
        }
        // Every check precedes the store, so on rejection the constants already stored stay in
        // force.
        if (!constantsFieldsAreFinite(record))
            return vkxNetInvalidVersion;
        // A newer constants record replaces one not yet read; only the latest is kept.
        state->storedConstants = record;
        state->constantsAvailable = 1;
        return vkxNetOk;
    }

    vkxCameraParams record;
    if (encoding == 'B') {
        if (length != binaryParamsSize)
            return vkxNetInvalidVersion;
        std::memcpy(&record, body, sizeof record);
    } else if (!vkxParseParamsText(text, bodyLength, &record)) {
        return vkxNetInvalidVersion;
    }
    if (!sampleFieldsAreFinite(record))
        return vkxNetInvalidVersion;
    storeParams(state, record);
    return vkxNetOk;
}

int vkxNetReceive(vkxReceiverState *state) {
    unsigned char buffer[vkxMaxDatagramSize];
    for (int taken = 0; taken < vkxMaxDatagramsPerDrain; ++taken) {
        const long length = udp::receiveDatagram(state->udpSocket, buffer, sizeof buffer);
        // Would-block ends the drain normally; any other error fails the read, while records
        // stored earlier in this drain stay in the ring for later reads.
        if (length < 0)
            return udp::lastErrorWasWouldBlock() ? vkxNetOk : vkxNetOperationFailed;
        if (length == 0)
            return vkxNetOk; // the datagrams behind it wait for the next read
        // Any host may send to the port: a datagram that breaks the rules is dropped and
        // counted, and the drain goes on, so it cannot hold back the records behind it.
        if (length > vkxMaxDatagramSize) {
            // The loop counter still advances for dropped datagrams, so a flood of bad ones also
            // ends the drain after 1024.
            countDrop(state->dropped.oversized); // its tail was cut off
            continue;
        }
        if (vkxNetStoreDatagram(state, buffer, static_cast<std::size_t>(length)) != vkxNetOk)
            countDrop(state->dropped.malformed);
    }
    return vkxNetOk; // the rest waits for the next read, so every read returns
}

int vkxNetOpen(int port, vkxHandle *handle) {
    *handle = nullptr;
    // Zero and negative ports are refused; larger ones wrap in the 16-bit cast below, so 65616
    // binds port 80.
    if (port <= 0)
        return vkxNetOperationFailed;
    const udp::Socket socket = udp::openSocket();
    if (socket == udp::invalidSocket)
        return vkxNetOperationFailed;
    // The port is taken as a 16-bit number, as the socket layer does.
    if (!udp::bindAnyAddress(socket, static_cast<std::uint16_t>(port))) {
        udp::closeSocket(socket);
        return vkxNetOperationFailed;
    }
    udp::setNonBlocking(socket, true); // a failure here is not detected
    // With nothrow new an allocation failure gives a null pointer, handled like the other failures
    // by closing the socket.
    auto *state = new (std::nothrow) vkxReceiverState;
    if (!state) {
        udp::closeSocket(socket);
        return vkxNetOperationFailed;
    }
    state->udpSocket = socket;
    state->nonBlocking = 1;
    *handle = state;
    return vkxNetOk;
}

// Blocking mode is restored before closing; if the close fails the state is not freed and the
// handle stays valid.
int vkxNetClose(vkxHandle handle) {
    if (!handle || handle->udpSocket == udp::invalidSocket)
        return vkxNetInvalidHandle;
    if (handle->nonBlocking)
        udp::setNonBlocking(handle->udpSocket, false);
    if (udp::closeSocket(handle->udpSocket) != 0)
        return vkxNetOperationFailed;
    handle->udpSocket = udp::invalidSocket;
    delete handle;
    return vkxNetOk;
}

int vkxNetReadParams(vkxHandle handle, vkxCameraParams *params) {
    if (!isUsable(handle))
        return vkxNetInvalidHandle;
    const int status = vkxNetReceive(handle);
    if (status != vkxNetOk)
        return status;
    if (handle->newRecordCount == 0)
        return vkxNetDataUnavailable;
    // The oldest waiting record sits in the slot after the last one handed out.
    const int next = (handle->readIndex + 1) % vkxRingSize;
    *params = handle->ring[next];
    handle->readIndex = next;
    // Recounts what still waits: writeIndex 3 and next 14 leave (3 - 14 + 16) % 16 = 5 records.
    handle->newRecordCount = (handle->writeIndex - next + vkxRingSize) % vkxRingSize;
    return vkxNetOk;
}

int vkxNetReadConstants(vkxHandle handle, vkxCameraConstants *constants) {
    if (!isUsable(handle))
        return vkxNetInvalidHandle;
    const int status = vkxNetReceive(handle);
    if (status != vkxNetOk)
        return status;
    // The mark is cleared on hand-out, so each constants record is handed out once; later reads
    // answer 4 until a new one arrives.
    if (!handle->constantsAvailable)
        return vkxNetDataUnavailable;
    *constants = handle->storedConstants;
    handle->constantsAvailable = 0;
    return vkxNetOk;
}

// Copies and then zeroes the counts, so each drop is reported once; the socket is not drained
// here.
int vkxNetTakeDropped(vkxHandle handle, vkxDroppedDatagrams *dropped) {
    if (!isUsable(handle))
        return vkxNetInvalidHandle;
    *dropped = handle->dropped;
    handle->dropped = vkxDroppedDatagrams{};
    return vkxNetOk;
}

// Returns string literals, which outlive any RepeatedLineLimiter that keeps the pointer; every
// unknown code maps to one shared text.
const char *vkxNetStatusText(int status) {
    switch (status) {
    case vkxNetOk:
        return "OK";
    case vkxNetOperationFailed:
        return "Operation failed !";
    case vkxNetInvalidHandle:
        return "Invalid handle !";
    case vkxNetInvalidVersion:
        return "Invalid version !";
    case vkxNetDataUnavailable:
        return "Data unavailable !";
    default:
        return "Unknown error !";
    }
}

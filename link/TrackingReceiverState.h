#pragma once

// Inside of a receiver handle; only the receiver itself and its tests look in here.

#include "TrackingReceiver.h"
#include "UdpSocket.h"

#include <cstdint>

constexpr int vkxRingSize = 16;

struct vkxReceiverState {
    udp::Socket udpSocket = udp::invalidSocket;
    std::int32_t nonBlocking = 0;
    std::int32_t newRecordCount = 0; // zero exactly when no parameter record waits
    vkxCameraParams ring[vkxRingSize];
    std::int32_t readIndex = vkxRingSize - 1;  // slot last handed out
    std::int32_t writeIndex = vkxRingSize - 1; // slot last filled
    std::int32_t constantsAvailable = 0;
    vkxCameraConstants storedConstants;
    vkxDroppedDatagrams dropped; // since the caller last took them
};

// The drain: takes queued datagrams until the socket would block (0), a zero-length datagram
// (0), vkxMaxDatagramsPerDrain of them (0) or a receive failure (1). Malformed and oversized
// datagrams are counted in dropped and the drain goes on.
int vkxNetReceive(vkxReceiverState *state);

// Checks one datagram and stores its record; answers 0, or 3 when it is malformed, in which
// case nothing of the state changes (the caller counts the drop).
int vkxNetStoreDatagram(vkxReceiverState *state, const unsigned char *datagram, std::size_t length);

#pragma once

// The tracking receiver: one non-blocking UDP socket, drained into a ring of parameter records
// and the latest constants record on every read. Plain functions over an opaque handle; every
// one answers a status code (vkxNetStatus) and returns at once.
//
// The port is open to every host on the network, so a datagram that breaks the rules is
// dropped and counted, and reception goes on past it: only a failure of the socket itself
// fails a read. Each drain takes a bounded number of datagrams, so a read returns whatever
// the arrival rate.

#include "TrackingRecords.h"

#include <cstdint>

struct vkxReceiverState;
using vkxHandle = vkxReceiverState *; // null while no receiver is open

enum vkxNetStatus : int {
    vkxNetOk = 0,
    vkxNetOperationFailed = 1,
    vkxNetInvalidHandle = 2,
    vkxNetInvalidVersion = 3, // any malformed datagram
    vkxNetDataUnavailable = 4,
};

// Opens a receiver on every local address at port. The handle is null unless it answers 0.
int vkxNetOpen(int port, vkxHandle *handle);
// Closes the socket and frees the state; after 0 the caller must set its handle to null.
int vkxNetClose(vkxHandle handle);
// Drain, then hand out the oldest waiting parameter record (0) or answer 4 when none waits.
// Answers 1 when the socket failed.
int vkxNetReadParams(vkxHandle handle, vkxCameraParams *params);
// Drain, then hand out the latest constants record if it was not handed out yet (0), else 4.
// Answers 1 when the socket failed.
int vkxNetReadConstants(vkxHandle handle, vkxCameraConstants *constants);
const char *vkxNetStatusText(int status);

// Datagrams the drains dropped, each counted under the status it is reported with.
struct vkxDroppedDatagrams {
    std::uint32_t malformed = 0; // vkxNetInvalidVersion
    std::uint32_t oversized = 0; // vkxNetOperationFailed: longer than vkxMaxDatagramSize
};

// Hands out what the drains dropped since the last call (0) and clears the counts; the caller
// reports them under the name of the read it has just made.
int vkxNetTakeDropped(vkxHandle handle, vkxDroppedDatagrams *dropped);

// The largest datagram the receiver takes; a longer one is dropped.
constexpr int vkxMaxDatagramSize = 4096;
// The most datagrams one drain takes; the rest wait for the next read. Far more than a
// tracker's rate fills the socket with between two reads.
constexpr int vkxMaxDatagramsPerDrain = 1024;

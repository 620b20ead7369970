#pragma once

// The tracking receiver: one non-blocking UDP socket, drained into a ring of parameter records
// and the latest constants record on every read. Plain functions over an opaque handle; every
// one answers a status code (vkxNetStatus) and returns at once.

#include "TrackingRecords.h"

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
int vkxNetReadParams(vkxHandle handle, vkxCameraParams *params);
// Drain, then hand out the latest constants record if it was not handed out yet (0), else 4.
int vkxNetReadConstants(vkxHandle handle, vkxCameraConstants *constants);
const char *vkxNetStatusText(int status);

// The largest datagram the receiver takes; a longer one fails the read with 1.
constexpr int vkxMaxDatagramSize = 4096;

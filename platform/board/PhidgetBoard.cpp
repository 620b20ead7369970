/*
 * Implements a board handle's attach state and handler dispatch: open() runs connect() once under
 * attachMutex and wakes waiters, and waitForAttachment() sleeps on the same condition until
 * attached or the deadline.
 */
#include "PhidgetBoard.h"

#include <chrono>

PhidgetBoard::~PhidgetBoard() = default;

bool PhidgetBoard::connect() {
    return false;
}

int PhidgetBoard::open() {
    std::lock_guard<std::mutex> lock(attachMutex);
    if (opened)
        return PHIDGET_STATUS_OK;
    opened = true;
    // connect() runs with attachMutex held, so no waiter sees the board opened without its attach
    // answer.
    attached = connect();
    attachChanged.notify_all();
    return PHIDGET_STATUS_OK;
}

int PhidgetBoard::waitForAttachment(int milliseconds) {
    std::unique_lock<std::mutex> lock(attachMutex);
    if (!opened)
        return PHIDGET_STATUS_NOT_OPENED;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0);
    if (!attachChanged.wait_until(lock, deadline, [this] { return attached; }))
        return PHIDGET_STATUS_TIMEOUT;
    return PHIDGET_STATUS_OK;
}

void PhidgetBoard::setHandler(PhidgetInputChangeHandler newHandler, void *newUserPtr) {
    std::lock_guard<std::mutex> lock(handlerMutex);
    handler = newHandler;
    userPtr = newUserPtr;
}

bool PhidgetBoard::deliver(int index, int state) {
    std::lock_guard<std::mutex> lock(handlerMutex);
    if (handler == nullptr)
        return false;
    handler(this, userPtr, index, state);
    return true;
}

#include "PhidgetBoard.h"

#include <chrono>

PhidgetBoard::PhidgetBoard(Source source, bool scriptedAttaches, std::string fifoPath)
    : source(source), scriptedAttaches(scriptedAttaches), fifoPath(std::move(fifoPath)) {}

int PhidgetBoard::open() {
    std::lock_guard<std::mutex> lock(attachMutex);
    if (opened)
        return PHIDGET_STATUS_OK;
    opened = true;
    switch (source) {
    case Source::None:
        break;
    case Source::Scripted:
        attached = scriptedAttaches;
        break;
    case Source::VirtualFifo:
        reader = std::make_unique<FifoInputReader>(
            [this](const InputChange &change) { deliver(change.index, change.state); });
        // A refused FIFO leaves the board as if there were none: it never attaches.
        if (reader->start(fifoPath))
            attached = true;
        else
            reader.reset();
        break;
    }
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
    ++handlerChangesInProgress;
    {
        std::lock_guard<std::mutex> lock(handlerMutex);
        handler = newHandler;
        userPtr = newUserPtr;
    }
    --handlerChangesInProgress;
}

bool PhidgetBoard::deliver(int index, int state) {
    std::lock_guard<std::mutex> lock(handlerMutex);
    if (handler == nullptr)
        return false;
    handler(this, userPtr, index, state);
    return true;
}

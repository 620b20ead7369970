#pragma once

// One board handle of the library. Its input changes all pass through deliver(), which holds the
// handler's lock for the whole call: so replacing the handler waits for a running call, and no call
// of the old handler starts after. What makes a board attach is its kind's own (connect()).

#include "PhidgetApi.h"

#include <condition_variable>
#include <mutex>

struct PhidgetBoard {
    PhidgetBoard() = default;
    virtual ~PhidgetBoard();
    PhidgetBoard(const PhidgetBoard &) = delete;
    PhidgetBoard &operator=(const PhidgetBoard &) = delete;

    int open();
    int waitForAttachment(int milliseconds);
    void setHandler(PhidgetInputChangeHandler handler, void *userPtr);
    bool deliver(int index, int state);

protected:
    // Called once, by the first open(): starts the board's inputs and answers whether the board is
    // attached at once. This one never attaches, as on a machine without a board.
    virtual bool connect();

private:
    std::mutex attachMutex;
    std::condition_variable attachChanged;
    bool opened = false;
    bool attached = false;

    std::mutex handlerMutex; // held for every call of the handler
    PhidgetInputChangeHandler handler = nullptr;
    void *userPtr = nullptr;
};

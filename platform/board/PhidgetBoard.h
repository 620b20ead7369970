#pragma once

// One board handle of the library. Its input changes, from the FIFO reader's thread or fired by a
// test, all pass through deliver(), which holds the handler's lock for the whole call: so
// replacing the handler waits for a running call, and no call of the old handler starts after.

#include "FifoInputReader.h"
#include "PhidgetApi.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

struct PhidgetBoard {
    enum class Source {
        None,       // no board on this machine: it never attaches
        Scripted,   // a test's board: attaches at once or never
        VirtualFifo // attaches at once; its inputs are the lines written to a FIFO
    };

    PhidgetBoard(Source source, bool scriptedAttaches, std::string fifoPath);

    int open();
    int waitForAttachment(int milliseconds);
    void setHandler(PhidgetInputChangeHandler handler, void *userPtr);
    bool deliver(int index, int state);

    // setHandler() calls that have begun and not yet returned; tests watch it.
    std::atomic<int> handlerChangesInProgress{0};

private:
    const Source source;
    const bool scriptedAttaches;
    const std::string fifoPath;

    std::mutex attachMutex;
    std::condition_variable attachChanged;
    bool opened = false;
    bool attached = false;

    std::mutex handlerMutex; // held for every call of the handler
    PhidgetInputChangeHandler handler = nullptr;
    void *userPtr = nullptr;

    // Last, so that it is stopped before anything its thread delivers to goes away.
    std::unique_ptr<FifoInputReader> reader;
};

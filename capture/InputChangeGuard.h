#pragma once

// Which calls of the input-change handler may still reach a PhidgetInterface. The board's library
// calls the handler on a thread of its own and promises nothing about calls under way, or still
// made, once the handler is removed. So the interface's destructor closes its entry here first of
// all, waiting for the calls under way, and every later call finds it closed. The entries live
// apart from the interfaces, so a late call never touches a destroyed one.

#include "PhidgetApi.h"

#include <condition_variable>
#include <map>
#include <mutex>

class InputChangeGuard {
public:
    // The one table, which lives as long as the process: the library's threads may outlast every
    // interface.
    static InputChangeGuard &instance();

    // From now on calls for `owner` from the board `kit` may run.
    void open(const void *owner, PhidgetKitHandle kit);
    // Returns once no call for `owner` is running; none starts afterwards. Must not be called
    // from inside a call for `owner`, which it would wait for.
    void close(const void *owner);

    // One call of the handler, for its whole run: it may touch `owner` only while admitted.
    class Call {
    public:
        Call(const void *owner, PhidgetKitHandle kit);
        ~Call();
        Call(const Call &) = delete;
        Call &operator=(const Call &) = delete;
        bool admitted() const { return owner != nullptr; }

    private:
        const void *owner = nullptr;
    };

private:
    InputChangeGuard() = default;

    struct Entry {
        PhidgetKitHandle kit;
        int running = 0;
        bool closing = false;
    };

    std::mutex mutex;
    std::condition_variable callEnded;
    std::map<const void *, Entry> entries;
};

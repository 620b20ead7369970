#include "InputChangeGuard.h"

InputChangeGuard &InputChangeGuard::instance() {
    // Never destroyed: a library thread's call at process exit still finds the table.
    static InputChangeGuard *guard = new InputChangeGuard;
    return *guard;
}

void InputChangeGuard::open(const void *owner, PhidgetKitHandle kit) {
    std::lock_guard<std::mutex> lock(mutex);
    entries[owner] = Entry{kit};
}

void InputChangeGuard::close(const void *owner) {
    std::unique_lock<std::mutex> lock(mutex);
    const auto found = entries.find(owner);
    if (found == entries.end())
        return;
    found->second.closing = true;
    callEnded.wait(lock, [&] { return found->second.running == 0; });
    entries.erase(found);
}

InputChangeGuard::Call::Call(const void *owner, PhidgetKitHandle kit) {
    InputChangeGuard &guard = instance();
    std::lock_guard<std::mutex> lock(guard.mutex);
    const auto found = guard.entries.find(owner);
    // The board is compared as well: a later interface at the same address, on a board of its
    // own, is not reached by a late call meant for an earlier one.
    if (found == guard.entries.end() || found->second.closing || found->second.kit != kit)
        return;
    ++found->second.running;
    this->owner = owner;
}

InputChangeGuard::Call::~Call() {
    if (owner == nullptr)
        return;
    InputChangeGuard &guard = instance();
    std::lock_guard<std::mutex> lock(guard.mutex);
    const auto found = guard.entries.find(owner);
    if (--found->second.running == 0 && found->second.closing)
        guard.callEnded.notify_all();
}

/*
 * Builds boards through a factory and keeps each one until the process ends, its raw pointer
 * serving as the handle.
 */
#include "BoardHandles.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

PhidgetKitHandle keepBoard(std::unique_ptr<PhidgetBoard> board) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<PhidgetBoard>> boards;
    std::lock_guard<std::mutex> lock(mutex);
    boards.push_back(std::move(board));
    // Growing the vector moves only the unique_ptr, never the board, so handles given out earlier
    // stay valid.
    return boards.back().get();
}

} // namespace

int createBoard(PhidgetKitHandle *kit, const std::function<std::unique_ptr<PhidgetBoard>()> &make) {
    if (kit == nullptr)
        return PHIDGET_STATUS_INVALID_ARGUMENT;
    try {
        *kit = keepBoard(make());
    } catch (const std::bad_alloc &) {
        return PHIDGET_STATUS_OUT_OF_RESOURCES;
    }
    return PHIDGET_STATUS_OK;
}

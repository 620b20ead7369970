#include "BoardHandles.h"

#include <mutex>
#include <vector>

PhidgetKitHandle keepBoard(std::unique_ptr<PhidgetBoard> board) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<PhidgetBoard>> boards;
    std::lock_guard<std::mutex> lock(mutex);
    boards.push_back(std::move(board));
    return boards.back().get();
}

#include "format/FbxFileSeams.h"

#include <atomic>
#include <random>
#include <unistd.h>

namespace fbx {
namespace {

// Short, so that a target name as long as the file system allows still
// leaves room beside it, and hidden, so that a folder listing shows only
// finished files. 36^8 names make a clash rare; a clash only costs a retry.
std::string randomTemporaryName(unsigned) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, sizeof kDigits - 2);
    std::string name = ".fbx-";
    for (int i = 0; i < 8; ++i)
        name += kDigits[digit(engine)];
    return name;
}

std::atomic<SyncFunction> currentSync{&::fsync};
std::atomic<std::uint64_t> currentLargestSize{kLargestBinaryFileSize};
std::atomic<TemporaryNameFunction> currentTemporaryName{&randomTemporaryName};

} // namespace

SyncFunction syncFunction() {
    return currentSync.load();
}

std::uint64_t largestBinaryFileSize() {
    return currentLargestSize.load();
}

TemporaryNameFunction temporaryNameFunction() {
    return currentTemporaryName.load();
}

ScopedSyncFunction::ScopedSyncFunction(SyncFunction replacement)
    : saved_(currentSync.exchange(replacement)) {}

ScopedSyncFunction::~ScopedSyncFunction() {
    currentSync.store(saved_);
}

ScopedLargestBinaryFileSize::ScopedLargestBinaryFileSize(std::uint64_t bytes)
    : saved_(currentLargestSize.exchange(bytes)) {}

ScopedLargestBinaryFileSize::~ScopedLargestBinaryFileSize() {
    currentLargestSize.store(saved_);
}

ScopedTemporaryNameFunction::ScopedTemporaryNameFunction(TemporaryNameFunction replacement)
    : saved_(currentTemporaryName.exchange(replacement)) {}

ScopedTemporaryNameFunction::~ScopedTemporaryNameFunction() {
    currentTemporaryName.store(saved_);
}

} // namespace fbx

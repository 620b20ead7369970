#pragma once

// What the file sink and the encoder ask of the system at the points where a
// test cannot make it fail for real: syncing a file or folder to the disk,
// the largest binary file the format can address, and the temporary file's
// name. The defaults are the real ones; a test replaces one for as long as a
// scoped override lives, to see how the failure is handled.

#include <cstdint>
#include <string>

namespace fbx {

// Binary FBX 7.4 addresses its records with 32-bit file offsets.
constexpr std::uint64_t kLargestBinaryFileSize = 0xFFFFFFFFu;

// fsync(2) by default: 0, or -1 with errno set.
using SyncFunction = int (*)(int fd);
SyncFunction syncFunction();

std::uint64_t largestBinaryFileSize();

// The name, without folder, of the `attempt`-th temporary file to try for one
// write (0 first); a name already taken is skipped for the next attempt.
using TemporaryNameFunction = std::string (*)(unsigned attempt);
TemporaryNameFunction temporaryNameFunction();

class ScopedSyncFunction {
public:
    explicit ScopedSyncFunction(SyncFunction replacement);
    ~ScopedSyncFunction();
    ScopedSyncFunction(const ScopedSyncFunction &) = delete;
    ScopedSyncFunction &operator=(const ScopedSyncFunction &) = delete;

private:
    SyncFunction saved_;
};

class ScopedLargestBinaryFileSize {
public:
    explicit ScopedLargestBinaryFileSize(std::uint64_t bytes);
    ~ScopedLargestBinaryFileSize();
    ScopedLargestBinaryFileSize(const ScopedLargestBinaryFileSize &) = delete;
    ScopedLargestBinaryFileSize &operator=(const ScopedLargestBinaryFileSize &) = delete;

private:
    std::uint64_t saved_;
};

class ScopedTemporaryNameFunction {
public:
    explicit ScopedTemporaryNameFunction(TemporaryNameFunction replacement);
    ~ScopedTemporaryNameFunction();
    ScopedTemporaryNameFunction(const ScopedTemporaryNameFunction &) = delete;
    ScopedTemporaryNameFunction &operator=(const ScopedTemporaryNameFunction &) = delete;

private:
    TemporaryNameFunction saved_;
};

} // namespace fbx

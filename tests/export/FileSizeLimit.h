#pragma once

// Makes the disk look full: while it lives, no file of this process can grow
// beyond `bytes`, and a write past the limit fails with EFBIG instead of
// raising SIGXFSZ (which is ignored meanwhile). Both are restored afterwards.

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return active_; }

private:
    struct rlimit saved_ {};
    struct sigaction savedAction_ {};
    bool active_ = false;
};

/*
 * Ignores SIGXFSZ before lowering only the soft RLIMIT_FSIZE. Each failing step restores the saved
 * handler, and the destructor restores both the limit and the handler, but only when `active_` is
 * set.
 */
#include "FileSizeLimit.h"

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGXFSZ, &ignore, &savedAction_) != 0)
        return;
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) {
        sigaction(SIGXFSZ, &savedAction_, nullptr);
        return;
    }
    struct rlimit limit = saved_;
    limit.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!active_)
        sigaction(SIGXFSZ, &savedAction_, nullptr);
}

FileSizeLimit::~FileSizeLimit() {
    if (!active_)
        return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &savedAction_, nullptr);
}

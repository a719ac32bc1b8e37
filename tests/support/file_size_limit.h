#pragma once
// Lowers the process's file size limit while it lives, so that a write fails
// halfway whoever runs the test (root included); SIGXFSZ is ignored meanwhile
// so the write reports the error instead of ending the process.

#include <csignal>
#include <sys/resource.h>

namespace velmar::testing {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set.
    bool ok() const { return ok_; }

  private:
    struct rlimit saved_ {};
    void (*oldHandler_)(int);
    bool ok_ = false;
};

} // namespace velmar::testing

#pragma once
// Lowers the process's file size limit while it lives, so that a write fails
// halfway whoever runs the test (root included); SIGXFSZ is ignored meanwhile
// so the write reports the error instead of ending the process.

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace velmar::testing {

#ifdef _WIN32
// Windows has no per-process file size limit: the tests that need one are
// skipped there, with this reason.
inline constexpr const char* kNoFileSizeLimit =
    "needs a file size limit (setrlimit), which Windows lacks";

class FileSizeLimit {
  public:
    explicit FileSizeLimit(unsigned long long) {}
    bool ok() const { return false; }
};
#else
inline constexpr const char* kNoFileSizeLimit = nullptr;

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
#endif

} // namespace velmar::testing

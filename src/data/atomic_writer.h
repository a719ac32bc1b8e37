#pragma once
// The one way the program writes a file: into a temporary file in the same
// folder, piece by piece, made durable and then renamed over the target, so a
// failed or interrupted write never leaves a half-written file and never
// destroys the earlier one. A writer that is dropped without commit() removes
// its temporary and leaves the target as it was.

#include "data/platform.h"
#include "data/result.h"

#include <filesystem>
#include <string_view>

namespace velmar::data {

class AtomicWriter final {
  public:
    // Starts replacing `target` with a new temporary file beside it, or in
    // `tempFolder` when one is given (on the same file system as the target).
    // Errors of the writer are of kind Io and carry the system's description
    // only; callers name the file in their own message.
    static Result<AtomicWriter> begin(const std::filesystem::path& target,
                                      const std::filesystem::path& tempFolder = {});

    AtomicWriter(AtomicWriter&& other) noexcept;
    AtomicWriter& operator=(AtomicWriter&& other) noexcept;
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;
    ~AtomicWriter();

    // Appends the bytes to the temporary.
    Status write(std::string_view bytes);
    // Makes what was written durable and closes the temporary, which waits
    // for commit() (a batch can finish many files before moving any).
    Status finish();
    // finish() if not done yet, then renames the temporary over the target
    // and makes the rename durable.
    Status commit();

    const std::filesystem::path& target() const { return target_; }

  private:
    AtomicWriter() = default;
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    platform::File file_;
    bool finished_ = false;
    int stopTicket_ = -1; // the temporary, noted for a process ended at once
};

// The message of a failed write: "ファイルを書き込めません: <target> (<reason>)".
Error cannotWriteFile(const std::filesystem::path& target, const Error& why);

// Writes the whole content at once; an error names the target (cannotWriteFile).
Status writeFileAtomic(const std::filesystem::path& target, std::string_view bytes);

} // namespace velmar::data

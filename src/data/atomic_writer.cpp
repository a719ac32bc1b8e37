#include "data/atomic_writer.h"
#include "data/utf8_path.h"

#include <random>
#include <utility>

namespace velmar::data {

namespace fs = std::filesystem;

namespace {

// A short name of its own, whatever the target's name: a long target name
// plus a suffix could exceed what the file system allows.
fs::path tempName(const fs::path& folder) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr char kDigits[] = "0123456789abcdef";
    std::string name = ".velmar-";
    for (std::uint64_t n = random(), i = 0; i < 16; ++i, n >>= 4)
        name += kDigits[n & 15];
    return folder / (name + ".tmp");
}

fs::path folderOf(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

} // namespace

Result<AtomicWriter> AtomicWriter::begin(const fs::path& target, const fs::path& tempFolder) {
    const fs::path folder = tempFolder.empty() ? folderOf(target) : tempFolder;
    AtomicWriter w;
    w.target_ = target;
    // A name already taken (a crashed run's leftover) is passed over.
    for (int attempt = 0;; ++attempt) {
        w.temp_ = tempName(folder);
        auto file = platform::createNewFile(w.temp_);
        if (file) {
            w.file_ = std::move(file.value());
            w.stopTicket_ = platform::noteTemporary(w.temp_);
            return w;
        }
        std::error_code ec;
        if (attempt == 8 || !fs::exists(fs::symlink_status(w.temp_, ec))) {
            w.temp_.clear();
            return file.error();
        }
    }
}

AtomicWriter::AtomicWriter(AtomicWriter&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::exchange(other.temp_, {})),
      file_(std::move(other.file_)), finished_(other.finished_),
      stopTicket_(std::exchange(other.stopTicket_, -1)) {}

AtomicWriter& AtomicWriter::operator=(AtomicWriter&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temp_ = std::exchange(other.temp_, {});
        file_ = std::move(other.file_);
        finished_ = other.finished_;
        stopTicket_ = std::exchange(other.stopTicket_, -1);
    }
    return *this;
}

AtomicWriter::~AtomicWriter() {
    discard();
}

void AtomicWriter::discard() {
    // The temporary file is removed next; how its closing went no longer matters.
    (void)file_.close();
    if (!temp_.empty()) {
        std::error_code ec;
        fs::remove(temp_, ec);
        temp_.clear();
    }
    platform::forgetTemporary(std::exchange(stopTicket_, -1));
}

Status AtomicWriter::write(std::string_view bytes) {
    return file_.write(bytes);
}

Status AtomicWriter::finish() {
    if (finished_)
        return okStatus();
    if (auto s = file_.sync(); !s)
        return s;
    if (auto s = file_.close(); !s)
        return s;
    finished_ = true;
    return okStatus();
}

Status AtomicWriter::commit() {
    if (auto s = finish(); !s)
        return s;
    if (auto s = platform::replaceFile(temp_, target_); !s)
        return s;
    platform::forgetTemporary(std::exchange(stopTicket_, -1));
    temp_.clear();
    // The rename is in place; a folder that cannot be flushed (some file
    // systems refuse) does not undo it.
    (void)platform::syncFolder(folderOf(target_));
    return okStatus();
}

Error cannotWriteFile(const fs::path& target, const Error& why) {
    return Error{ErrorKind::Io,
                 "ファイルを書き込めません: " + utf8Of(target) + " (" + why.message + ")"};
}

Status writeFileAtomic(const fs::path& target, std::string_view bytes) {
    auto writer = AtomicWriter::begin(target);
    if (!writer)
        return cannotWriteFile(target, writer.error());
    if (auto s = writer->write(bytes); !s)
        return cannotWriteFile(target, s.error());
    if (auto s = writer->commit(); !s)
        return cannotWriteFile(target, s.error());
    return okStatus();
}

} // namespace velmar::data

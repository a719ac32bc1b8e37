/*
 * Reads files whole or maps them read-only, both through the platform layer, and turns content
 * into owned lines via forEachLine. MappedFile holds one platform::Mapping alone, and a move
 * leaves the source with an empty mapping.
 */
#include "data/file_io.h"
#include "data/utf8_path.h"

namespace velmar::data {

namespace fs = std::filesystem;

Result<std::string> readFile(const fs::path& path) {
    const Error failed{ErrorKind::Io, "ファイルを読み込めません: " + utf8Of(path)};
    auto file = platform::openForReading(path);
    if (!file)
        return failed;
    std::string data;
    std::error_code ec;
    // The size only pre-sizes the buffer; reading does not depend on it.
    if (auto size = fs::file_size(path, ec); !ec)
        data.reserve(static_cast<std::size_t>(size));
    char buf[1 << 16];
    for (;;) {
        auto n = file->read(buf, sizeof buf);
        // A failed read gives the error naming the file; a read of 0 bytes means the end and
        // returns what was gathered.
        if (!n)
            return failed;
        if (*n == 0)
            return data;
        data.append(buf, *n);
    }
}

Result<MappedFile> MappedFile::open(const fs::path& path) {
    auto mapping = platform::mapFile(path);
    if (!mapping)
        return Error{ErrorKind::Io, "ファイルを読み込めません: " + utf8Of(path)};
    MappedFile m;
    m.mapping_ = *mapping;
    return m;
}

MappedFile::MappedFile(MappedFile&& other) noexcept : mapping_(other.mapping_) {
    other.mapping_ = {};
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        platform::unmapFile(mapping_);
        mapping_ = other.mapping_;
        other.mapping_ = {};
    }
    return *this;
}

MappedFile::~MappedFile() {
    platform::unmapFile(mapping_);
}

std::vector<std::string> splitLines(std::string_view content) {
    std::vector<std::string> lines;
    forEachLine(content, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

} // namespace velmar::data

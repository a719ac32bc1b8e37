#pragma once
// Reading files: whole, or mapped read-only, and split into lines the way
// every reader of the day files does.

#include "data/platform.h"
#include "data/result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::data {

// Reads a whole file; an error names the file.
Result<std::string> readFile(const std::filesystem::path& path);

// A file mapped read-only into memory: large day files are split into lines
// straight from the page cache instead of being copied into a buffer first.
class MappedFile final {
  public:
    static Result<MappedFile> open(const std::filesystem::path& path);
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view bytes() const {
        return {static_cast<const char*>(mapping_.data), mapping_.size};
    }

  private:
    MappedFile() = default;
    platform::Mapping mapping_;
};

// Splits file content into lines at LF, CR LF or CR (a final line break does not
// start another line).
std::vector<std::string> splitLines(std::string_view content);

// Calls `line` for every line of the content, split as splitLines does.
template <class Fn> void forEachLine(std::string_view content, Fn&& line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\n' || content[i] == '\r') {
            line(content.substr(start, i - start));
            if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < content.size())
        line(content.substr(start));
}

} // namespace velmar::data

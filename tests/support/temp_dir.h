#pragma once
// A fresh folder under the system temp folder for one test, removed with
// everything in it (read-only parts included) when the test ends.

#include "support/files.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmar::testing {

class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "velmar-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Tests make files and folders read-only to provoke write errors.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // A file below the folder, by relative path.
    void write(const std::filesystem::path& name, std::string_view bytes) const {
        writeBytes(path_ / name, bytes);
    }
    std::string read(const std::filesystem::path& name) const { return readBytes(path_ / name); }
    bool exists(const std::filesystem::path& name) const {
        return std::filesystem::exists(path_ / name);
    }

  private:
    std::filesystem::path path_;
};

} // namespace velmar::testing

#pragma once
// A fresh folder under the system temp folder for one test, removed with
// everything in it (read-only parts included) when the test ends.

#include "data/platform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmar::testing {

class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "velmar-test") {
        auto folder = data::platform::createUniqueFolder(std::filesystem::temp_directory_path(),
                                                         std::string(prefix) + "-");
        if (!folder)
            throw std::runtime_error("cannot create a temporary folder: " + folder.error().message);
        path_ = *folder;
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

    void write(const std::string& name, std::string_view bytes) const {
        std::ofstream f(path_ / name, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string read(const std::string& name) const {
        std::ifstream f(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

  private:
    std::filesystem::path path_;
};

} // namespace velmar::testing

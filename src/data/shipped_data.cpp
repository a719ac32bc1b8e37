/*
 * Finds the folder of data installed beside the program and seeds a home with it. The shipped
 * folder is the program's parent joined with a fixed relative path, and it counts only when a Data
 * subfolder exists there. Seeding copies each regular .dat file into a uniquely named staging
 * folder inside the home. That folder is then renamed to the home's data folder, and it is removed
 * on any failure.
 */
#include "data/shipped_data.h"

#include "data/home.h"
#include "data/platform.h"
#include "data/utf8_path.h"
#include "data/version.h"

#include <system_error>

namespace velmar::data {

namespace fs = std::filesystem;

std::optional<fs::path> shippedDataFolder(const fs::path& program) {
    if (program.empty())
        return std::nullopt;
    const fs::path folder =
        (program.parent_path() / pathFromUtf8(kShippedDataFromProgram)).lexically_normal();
    std::error_code ec;
    // A failed check counts as no Data folder, giving none.
    if (!fs::is_directory(folder / "Data", ec))
        return std::nullopt;
    return folder;
}

std::optional<fs::path> shippedDataFolder() {
    return shippedDataFolder(platform::executablePath());
}

fs::path sampleArchive(const fs::path& shipped) {
    return shipped / "samples" / "hz261213.lzh";
}

Result<int> giveNewHomeStandardData(const fs::path& home, const fs::path& shipped) {
    const fs::path target = dataFolder(home);
    std::error_code ec;
    // An existing data folder, or one whose existence cannot be checked, means there is nothing to
    // copy, so 0 is returned.
    if (fs::exists(target, ec) || ec)
        return 0;
    auto fail = [](const fs::path& what, const std::error_code& why) {
        return Error{ErrorKind::Io, utf8Of(what) + ": " + why.message()};
    };
    fs::create_directories(home, ec);
    if (ec)
        return fail(home, ec);
    auto staging = platform::createUniqueFolder(home, "Data.new-");
    if (!staging)
        return Error{ErrorKind::Io, utf8Of(home) + ": " + staging.error().message};
    auto removeStaging = [&] {
        std::error_code ignored;
        fs::remove_all(*staging, ignored);
    };
    int copied = 0;
    fs::directory_iterator it(shipped / "Data", ec);
    // increment(ec) ends the loop on an iteration error, which is then reported below.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& from = it->path();
        if (from.extension() != ".dat" || !it->is_regular_file())
            continue;
        if (!fs::copy_file(from, *staging / from.filename(), ec))
            break;
        // The installed files are read-only; the home's copies are the user's.
        fs::permissions(*staging / from.filename(), fs::perms::owner_write, fs::perm_options::add,
                        ec);
        if (ec)
            break;
        ++copied;
    }
    if (ec) {
        removeStaging();
        return fail(shipped / "Data", ec);
    }
    // The rename puts all the copied files in place in one step.
    fs::rename(*staging, target, ec);
    if (ec) {
        removeStaging();
        // Another start made the folder meanwhile: that one is the home's.
        if (fs::is_directory(target))
            return 0;
        return fail(target, ec);
    }
    return copied;
}

} // namespace velmar::data

#pragma once
// What an installed Velmar brings with it: the standard data a new home starts
// with and the sample race day. They lie at a fixed place relative to the
// program's own file (<prefix>/share/velmar for <prefix>/bin/velmar), so any
// install prefix works and nothing is looked up in the build tree. The program
// never writes there.
//
//   <shipped>/Data/*.dat              standard data
//   <shipped>/samples/hz261213.lzh    the sample race day (and its companion)

#include "data/result.h"

#include <filesystem>
#include <optional>

namespace velmar::data {

// The shipped folder of the program at `program`; none when it has no
// Data folder there (a program run from its build tree).
std::optional<std::filesystem::path> shippedDataFolder(const std::filesystem::path& program);
// The same for the running program.
std::optional<std::filesystem::path> shippedDataFolder();

std::filesystem::path sampleArchive(const std::filesystem::path& shipped);

// A new home (one without a Data folder) gets a copy of every shipped
// standard-data file. The copy is made in a fresh folder beside and renamed
// into place, so an interrupted start leaves no half-filled Data folder
// behind and the next start tries again. Returns the number of files copied:
// 0 when the home already has its Data folder. The error (kind Io) names the
// file or folder.
Result<int> giveNewHomeStandardData(const std::filesystem::path& home,
                                    const std::filesystem::path& shipped);

} // namespace velmar::data

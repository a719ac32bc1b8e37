#pragma once
// Runs a built program of the project (velmar-cli, velmar-gen) as a user runs
// it and captures what it says: arguments as a list, passed as they are with
// no shell in between, so blanks, quotes and Japanese in paths need no care;
// the environment of the test with the given changes; the input bytes on its
// standard input.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmar::testing {

struct RunOptions {
    std::string input; // standard input (closed after these bytes)
    // Changes to the test's own environment, in order: a value sets the
    // variable, no value removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment = {};

    RunOptions& set(std::string name, std::string value) {
        environment.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    RunOptions& unset(std::string name) {
        environment.emplace_back(std::move(name), std::nullopt);
        return *this;
    }
};

struct ProgramRun {
    int exitCode = -1; // -1: the program did not end on its own (or could not start)
    std::string out;   // standard output
    std::string err;   // standard error; why it could not start, if it could not
};

// Runs `program` with `args` (argv[1]...) until it ends.
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// A program built with the tests: in VELMAR_BIN_DIR (set by CTest), else
// beside the running test program.
std::filesystem::path builtProgram(const std::string& name);

// velmar-cli with `args`.
ProgramRun runCli(const std::vector<std::string>& args, const RunOptions& options = {});

// A path as a command-line argument: its UTF-8 text.
std::string argOf(const std::filesystem::path& path);

} // namespace velmar::testing

#pragma once
// velmar-gen's refusals: the date is checked by the program, the ranges by the
// option parser, whose message starts with the option.

#include "support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmar::testing {

struct RefusedOption {
    std::vector<std::string> args;
    int exitCode;
    std::string errStart; // how standard error begins
};

// Runs velmar-gen with `command` (a subcommand or nothing), "--out" `out` and
// each refused option: each ends as the row says, prints nothing and writes
// nothing.
inline void expectRefused(const std::vector<std::string>& command, const std::filesystem::path& out,
                          const std::vector<RefusedOption>& refused) {
    for (const auto& r : refused) {
        SCOPED_TRACE(r.args[0] + " " + r.args[1]);
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--out", argOf(out)});
        args.insert(args.end(), r.args.begin(), r.args.end());
        const auto run = runProgram(builtProgram("velmar-gen"), args);
        EXPECT_EQ(run.exitCode, r.exitCode);
        EXPECT_TRUE(run.err.starts_with(r.errStart)) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

} // namespace velmar::testing

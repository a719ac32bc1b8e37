#pragma once
// A private Velmar home per test, removed afterwards.

#include "support/temp_dir.h"

#include <string_view>

namespace velmar::testing {

// A private Velmar home per test.
class TempHome : public TempDir {
  public:
    explicit TempHome(std::string_view name = "velmar-history") : TempDir(name) {}
};

} // namespace velmar::testing

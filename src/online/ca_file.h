#pragma once
// The CA certificate file the provider's HTTPS peers are checked against,
// checked before it is kept: it must exist and hold a PEM certificate.

#include "data/result.h"

#include <filesystem>

namespace velmar::online {

// Empty path: nothing to check (the system's certificates serve). The error
// (Certificate) is the message to show.
Status checkCaFile(const std::filesystem::path& file);

} // namespace velmar::online

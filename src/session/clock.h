#pragma once
// "Now" for the predictions (it stands in for a past race without a date).
// Injectable, so tests fix the moment.

#include "engine/prediction.h"

#include <functional>

namespace velmar::session {

using Clock = std::function<engine::DateTime()>;

// The local date and time of this moment.
engine::DateTime localNow();

} // namespace velmar::session

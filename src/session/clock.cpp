/*
 * Converts the platform's local time to engine::DateTime, with the time as seconds since midnight
 * (13:05:09 gives 47109).
 */
#include "session/clock.h"

#include "data/platform.h"

#include <ctime>

namespace velmar::session {

engine::DateTime localNow() {
    const std::tm local = data::platform::localTime(std::time(nullptr));
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec};
}

} // namespace velmar::session

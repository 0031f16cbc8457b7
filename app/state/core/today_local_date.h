#pragma once

#include "engine/base/date_time.h"

namespace kestrova::app {

// Today's calendar date in local time, at midnight: the date the current financial state carries.
engine::DateTime todayLocalDate();

}  // namespace kestrova::app

#include "tools/next_dates_command.h"

#include "engine/base/date_time.h"
#include "engine/base/errors.h"
#include "engine/base/frequency.h"
#include "engine/plan/plan_execution_precision.h"
#include "engine/runner/schedule/recurrence.h"
#include "tools/command_line.h"

namespace kestrova::tools {

using namespace kestrova::engine;

Json nextDatesCommand(const std::vector<std::string>& arguments) {
  const CommandLine line(arguments, {"frequency", "from", "count", "interval-months", "start", "reset"});
  if (!line.positional().empty()) throw UsageError("unexpected argument " + line.positional().front());

  const std::string frequencyText = line.requiredOption("frequency");
  const auto frequency = parseFrequency(frequencyText);
  if (!frequency) throw UsageError("unknown frequency '" + frequencyText + "'");
  DateTime from = line.requiredDateOption("from");
  const long long count = line.integerOption("count").value_or(10);
  if (count < 0) throw UsageError("option --count must not be negative");
  const int64_t tag = from.millisecond();

  Json dates = Json::array();
  if (const auto months = line.integerOption("interval-months")) {
    const auto precision = PlanExecutionPrecision::interval(*months);
    try {
      precision.validate("option --interval-months:");
    } catch (const ArgumentError& error) {
      throw UsageError(error.what());
    }
    // The run never ends within reach of a listing; an occurrence at its end means "none".
    const DateTime endTime = endOfDayTagged(9999, 12, 31, 999);
    const RecurrenceCalendar calendar(line.dateOption("start").value_or(from), endTime, precision,
                                      line.dateOption("reset"));
    const Frequency scheduled = calendar.scheduledFrequencyFor(*frequency);
    for (long long i = 0; i < count; ++i) {
      from = calendar.calculateNextEventDate(from, scheduled, tag, *frequency);
      if (!from.isBefore(endTime)) break;
      dates.push_back(from.toIso8601String());
    }
    return dates;
  }

  if (line.option("start") || line.option("reset")) {
    throw UsageError("options --start and --reset need --interval-months");
  }
  for (long long i = 0; i < count; ++i) {
    const auto next = calculateNextRecurringEventDate(from, *frequency, tag);
    if (!next) break;
    from = *next;
    dates.push_back(from.toIso8601String());
  }
  return dates;
}

}  // namespace kestrova::tools

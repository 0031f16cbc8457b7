/*
 * Supplies a default sink that accepts each event and discards it, so senders can call it without
 * first checking whether analytics is bound.
 */
#include "app/state/core/analytics_event_sink.h"

namespace kestrova::app {

const reactive::Provider<AnalyticsEventSink> analyticsEventSinkProvider("analyticsEventSinkProvider",
                                                                        [](reactive::Ref&) -> AnalyticsEventSink {
                                                                          return [](const std::string&,
                                                                                    const engine::Json&) {};
                                                                        });

}  // namespace kestrova::app

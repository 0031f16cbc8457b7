/*
 * Keeps one holder per thread, built on that thread's first call.
 */
#include "engine/base/global_random.h"

namespace kestrova::engine {

GlobalRandom& GlobalRandom::instance() {
  thread_local GlobalRandom holder;
  return holder;
}

}  // namespace kestrova::engine

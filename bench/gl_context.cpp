#include "bench/gl_context.h"

#include "offscreen.h"

bool makeBenchContext(std::string& error) {
  // Never destroyed: the benchmarks' renderers come and go in it until the process ends.
  static OffscreenContext* const context = OffscreenContext::make(error).release();
  return context && context->makeCurrent();
}

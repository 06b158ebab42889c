/*
 * Ends the process with a failure status recorded during the run. Either setter registers one
 * atexit handler. At exit, that handler may first report a failed flush of standard output, then
 * leaves through _Exit with the stored status.
 */
#include "exit_status.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host_context.h"
#include "message.h"

#if defined(__SANITIZE_ADDRESS__)
#define CANNONCAR_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CANNONCAR_LEAK_CHECK 1
#endif
#endif
#ifdef CANNONCAR_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

void atExit() {
  HostContext& context = hostContext();
  if (context.checkingOutput && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    // errno may be 0 when only the stream's error flag is set, so EIO still gives the message a
    // reason.
    const int fault = errno ? errno : EIO;
    say(std::string("cannot write standard output: ") + std::strerror(fault));
    // A status set earlier is kept; only an otherwise whole run becomes Failed here.
    if (context.failureStatus == 0) context.failureStatus = exitCode(ExitStatus::Failed);
  }
  // With no failure recorded, the normal exit goes on with its own status.
  if (context.failureStatus == 0) return;
  std::fflush(nullptr);
#ifdef CANNONCAR_LEAK_CHECK
  // _Exit skips the sanitizer's own check at exit: a failing run is checked for leaks here.
  __lsan_do_leak_check();
#endif
  std::_Exit(context.failureStatus);
}

void registerOnce() {
  HostContext& context = hostContext();
  // The flag stops a second setter from registering the handler twice.
  if (!context.atExitRegistered) std::atexit(atExit);
  context.atExitRegistered = true;
}

}  // namespace

void setFailureExitStatus(int status) {
  registerOnce();
  hostContext().failureStatus = status;
}

void checkStandardOutputAtExit() {
  registerOnce();
  hostContext().checkingOutput = true;
}

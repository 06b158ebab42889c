// dsSimulationLoop: options, the session, and the driver (window or headless).
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "drawstuff.h"
#include "exit_status.h"
#include "headless.h"
#include "message.h"
#include "options.h"
#include "renderers.h"
#include "session.h"
#include "standard_streams.h"
#include "stop_signals.h"

namespace {

[[noreturn]] void failBeforeStart(const std::string& message) {
  say(message);
  std::fflush(nullptr);
  std::exit(exitCode(ExitStatus::Refused));
}

// Plays the run through; returns how it ended.
ExitStatus play(Session& session, const Options& options) {
  std::string error;
  if (!session.open(error)) failBeforeStart(error);
  catchStopSignals();

  ExitStatus status = options.headless ? runHeadless(session, makePictures) : playInWindow(session);
  if (status == ExitStatus::Refused && session.framesRun() == 0) {
    session.discardOutput();
    std::exit(exitCode(ExitStatus::Refused));
  }
  if (!session.finish(error)) {
    if (!error.empty()) say(error);
    status = ExitStatus::Failed;
  }
  return status;
}

}  // namespace

void dsSimulationLoop(int argc, char** argv, int width, int height, dsFunctions* fn) {
  ignoreWriteSignals();
  holdStandardStreams();
  checkStandardOutputAtExit();
  OptionsResult parsed = parseOptions(argc, argv);
  if (!parsed.error.empty()) failBeforeStart(parsed.error);
  if (parsed.options.help) {
    std::fputs(helpText().c_str(), stdout);
    std::fflush(nullptr);
    std::exit(exitCode(ExitStatus::Ok));
  }

  const Options& options = parsed.options;
  // A build without a renderer refuses what needs one before anything else happens.
  if (const std::string why = missingRenderer(); !why.empty()) {
    if (!options.headless)
      failBeforeStart("cannot open a window: " + why + "; run with --headless");
    if (!options.screenshotFile.empty()) failBeforeStart("cannot write --screenshot: " + why);
    if (!options.videoFile.empty()) failBeforeStart("cannot write --video: " + why);
  }

  Session session(options, fn, width, height);
  ExitStatus status = ExitStatus::Ok;
  try {
    status = play(session, options);
  } catch (const std::bad_alloc&) {
    // Out of memory: the run ends here as a failed one, its outputs handled as for a failed write
    // (a trace goes, a record keeps its whole lines), and the game still tears down.
    std::string error;
    session.fail("out of memory", error);
    say(error.empty() ? "out of memory" : "out of memory; " + error);
    status = ExitStatus::Failed;
  }
  if (status != ExitStatus::Ok) setFailureExitStatus(exitCode(status));
}

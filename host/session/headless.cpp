#include "headless.h"

#include <cstdio>
#include <memory>
#include <string>

#include "frame_name.h"
#include "message.h"
#include "picture.h"
#include "session.h"

ExitStatus runHeadless(Session& session, PictureMaker makePictures) {
  const Options& options = session.options();
  const long frames = options.frames.value_or(kHeadlessFrames);

  // Pictures need the renderer; without a use for them the frames go to the trace only.
  std::unique_ptr<PictureBackend> pictures;
  if (!options.screenshotFile.empty() || session.scriptHas(HostKey::WriteFrames)) {
    std::string error;
    pictures = makePictures(session.view(), error);
    if (!pictures) {
      say(error);
      return ExitStatus::Refused;
    }
    session.setFrameBackend(pictures.get());
  }

  if (std::string error; !session.start(error)) {
    say(error);
    session.setFrameBackend(nullptr);
    return ExitStatus::Refused;
  }
  ExitStatus status = ExitStatus::Ok;
  // Once the trace or the record has lost a write, the run's output is gone: stop playing.
  while (session.framesRun() < frames && !session.outputFailed()) {
    long frame = session.framesRun();
    if (!session.runFrame({})) break;
    if (pictures && session.writingFrames()) {
      std::string error;
      if (!pictures->writePng(frameFileName(frame), "frame picture", error)) {
        say(error);
        status = ExitStatus::Failed;
      }
    }
  }
  if (pictures && !options.screenshotFile.empty()) {
    std::string error;
    if (!pictures->writePng(options.screenshotFile, "screenshot", error)) {
      say(error);
      status = ExitStatus::Failed;
    }
  }
  session.setFrameBackend(nullptr);
  return status;
}

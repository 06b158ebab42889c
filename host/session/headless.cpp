#include "headless.h"

#include "session.h"

ExitStatus runHeadless(Session& session, PictureMaker makePictures) {
  const Options& options = session.options();
  // Pictures need the renderer; without a use for them the frames go to the trace only.
  std::unique_ptr<Presenter> pictures;
  if (!options.screenshotFile.empty() || !options.videoFile.empty() ||
      session.scriptHas(HostKey::WriteFrames) || session.scriptHas(HostKey::Film)) {
    std::string error;
    pictures = makePictures(session.view(), error);
    if (!pictures) {
      say(error);
      return ExitStatus::Refused;
    }
  }
  // Keys come from the key script alone, which the session reads itself.
  Driver noKeys;
  return runFrames(session, noKeys, pictures.get(), options.frames.value_or(kHeadlessFrames));
}

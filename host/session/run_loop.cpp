#include "run_loop.h"

#include <optional>
#include <utility>

#include "frame_name.h"
#include "frame_writer.h"
#include "output_file.h"
#include "session.h"

namespace {

// ctrl-w's pictures are compressed on these threads while the game goes on; when as many wait as
// the queue holds, the loop waits for room.
constexpr int kFrameWriterThreads = 2;
constexpr std::size_t kFrameWriterQueue = 4;
constexpr const char* kFramePicture = "frame picture";
constexpr const char* kScreenshot = "screenshot";

// The session draws into the loop's frame for as long as the loop runs, however it is left.
class FrameBackendGuard {
 public:
  FrameBackendGuard(Session& session, FrameCalls* frame) : session_(session) {
    session_.setFrameBackend(frame);
  }
  ~FrameBackendGuard() { session_.setFrameBackend(nullptr); }
  FrameBackendGuard(const FrameBackendGuard&) = delete;
  FrameBackendGuard& operator=(const FrameBackendGuard&) = delete;

 private:
  Session& session_;
};

class Loop {
 public:
  Loop(Session& session, Driver& driver, Presenter* presenter)
      : session_(session), driver_(driver), presenter_(presenter) {}

  ExitStatus run(std::optional<long> frameLimit) {
    FrameBackendGuard drawing(session_, presenter_ ? &frame_ : nullptr);
    if (std::string error; !session_.start(error)) {
      say(error);
      return ExitStatus::Refused;
    }
    driver_.started(session_, frame_);
    while ((!frameLimit || session_.framesRun() < *frameLimit) && !outputsLost()) {
      const long index = session_.framesRun();
      if (!session_.runFrame(driver_.keys(session_))) break;
      driver_.ran(session_, frame_);
      if (presenter_) presentFrame(index);
    }
    if (writer_ && !writer_->drain()) status_ = ExitStatus::Failed;
    writeScreenshot();
    return status_;
  }

 private:
  bool outputsLost() const { return session_.outputFailed() && !driver_.playsOnWithoutOutputs(); }

  bool picturesWanted() const { return presenter_ && !presenter_->gone(); }

  void presentFrame(long index) {
    const bool writing = session_.writingFrames() && picturesWanted();
    Image picture;
    std::string why;
    const bool drawn =
        presenter_->present(frame_, session_.view(), writing ? &picture : nullptr, why);
    if (!writing) return;
    const std::string path = frameFileName(index);
    if (!drawn) {
      say("cannot write " + outputName(kFramePicture, path) + ": " + why);
      status_ = ExitStatus::Failed;
      return;
    }
    if (!writer_) writer_.emplace(kFrameWriterThreads, kFrameWriterQueue);
    writer_->write(path, std::move(picture));
  }

  // The last frame's picture, under the view as the run left it.
  void writeScreenshot() {
    const std::string& path = session_.options().screenshotFile;
    if (path.empty() || !picturesWanted()) return;
    Image picture;
    std::string error;
    if (!presenter_->present(frame_, session_.view(), &picture, error)) {
      say("cannot write " + outputName(kScreenshot, path) + ": " + error);
      status_ = ExitStatus::Failed;
    } else if (!writePng(path, picture, error, kScreenshot, PngEffort::Fast)) {
      say(error);
      status_ = ExitStatus::Failed;
    }
  }

  Session& session_;
  Driver& driver_;
  Presenter* presenter_;
  FrameCalls frame_;
  std::optional<FrameWriter> writer_;
  ExitStatus status_ = ExitStatus::Ok;
};

}  // namespace

ExitStatus runFrames(Session& session, Driver& driver, Presenter* presenter,
                     std::optional<long> frameLimit) {
  return Loop(session, driver, presenter).run(frameLimit);
}

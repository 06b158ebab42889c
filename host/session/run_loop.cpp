#include "run_loop.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "frame_name.h"
#include "frame_writer.h"
#include "output_file.h"
#include "session.h"
#include "video_support.h"

namespace {

// ctrl-w's pictures are compressed on these threads while the game goes on; when as many wait as
// the queue holds, the loop waits for room.
constexpr int kFrameWriterThreads = 2;
constexpr std::size_t kFrameWriterQueue = 4;
constexpr const char* kScreenshot = "screenshot";
constexpr const char* kFilm = "film";

// The session draws into the loop's frame, and ctrl-w's frames go to the loop's writer, for as
// long as the loop runs, however it is left.
class FrameBackendGuard {
 public:
  FrameBackendGuard(Session& session, FrameCalls* frame, FrameWriter* writer) : session_(session) {
    session_.setFrameBackend(frame);
    session_.setFrameWriter(writer);
  }
  ~FrameBackendGuard() {
    session_.setFrameWriter(nullptr);
    session_.setFrameBackend(nullptr);
  }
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
    FrameBackendGuard drawing(session_, presenter_ ? &frame_ : nullptr,
                              presenter_ ? &writer_ : nullptr);
    if (std::string error; !session_.start(error)) {
      say(error);
      return ExitStatus::Refused;
    }
    // --video's film is opened as the other outputs are, before the first frame
    if (session_.filming() && presenter_ && !startFilm(session_.options().videoFile)) {
      return ExitStatus::Refused;
    }
    driver_.started(session_, frame_);
    while ((!frameLimit || session_.framesRun() < *frameLimit) && !outputsLost()) {
      const long index = session_.framesRun();
      if (!session_.runFrame(driver_.keys(session_))) break;
      driver_.ran(session_, frame_);
      if (presenter_) presentFrame(index);
    }
    // a run cut short (a stop signal, a lost display) still ends its film whole
    endFilm();
    // A recording still under way ends with every queued frame written, and says how many.
    session_.setFrameWriter(nullptr);
    if (session_.framesLost()) status_ = ExitStatus::Failed;
    writeScreenshot();
    return status_;
  }

 private:
  bool outputsLost() const { return session_.outputFailed() && !driver_.playsOnWithoutOutputs(); }

  bool picturesWanted() const { return presenter_ && !presenter_->gone(); }

  void presentFrame(long index) {
    followFilmKey(index);
    const bool writing = session_.writingFrames() && picturesWanted();
    const bool filming = film_ && picturesWanted();
    Image picture;
    std::string why;
    const bool drawn =
        presenter_->present(frame_, session_.view(), writing || filming ? &picture : nullptr, why);
    if (!writing && !filming) return;
    if (!drawn) {
      // A frame that cannot be drawn stops ctrl-w's recording, and the run ends as failed.
      if (writing) writer_.fail(index, why);
      if (filming) {
        say("cannot write " + outputName(kFilm, filmPath_) + ": " + why);
        status_ = ExitStatus::Failed;
      }
      return;
    }
    if (filming) {
      if (!film_->write(writing ? picture : std::move(picture))) endFilm();
    }
    if (writing) writer_.write(index, std::move(picture));
  }

  // ctrl-m starts a film before this frame, named by it, or ends the one being made.
  void followFilmKey(long index) {
    if (session_.filming() && !film_ && picturesWanted()) {
      std::string error;
      const std::string path = claimFilmFile(index, error);
      if (path.empty()) {
        say(error);
        status_ = ExitStatus::Failed;
        session_.filmEnded();
        return;
      }
      if (!startFilm(path)) {
        releaseClaim(path);  // the name of a film that never opened goes
        session_.filmEnded();
        return;
      }
      filmByKey_ = true;
      std::printf("ctrl-m: filming to %s from frame %ld\n", filmPath_.c_str(), index);
    } else if (!session_.filming() && film_) {
      endFilm();
    }
  }

  // Opens a film of the view's size at the session's pace; false after one line when it cannot.
  bool startFilm(const std::string& path) {
    const View& view = session_.view();
    std::string error;
    film_ = openFilm(path, view.width, view.height, session_.fps(), error);
    if (!film_) {
      say(error);
      status_ = ExitStatus::Failed;
      return false;
    }
    filmPath_ = path;
    filmByKey_ = false;
    return true;
  }

  // Ends the film being made, whole; a film that failed is said, and removed.
  void endFilm() {
    if (!film_) return;
    std::string error;
    if (!film_->finish(error)) {
      say(error);
      status_ = ExitStatus::Failed;
      session_.filmEnded();
    } else if (filmByKey_) {
      std::printf("ctrl-m: %s, %ld frame%s\n", filmPath_.c_str(), film_->frames(),
                  film_->frames() == 1 ? "" : "s");
    }
    film_.reset();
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
  FrameWriter writer_{kFrameWriterThreads, kFrameWriterQueue};
  std::unique_ptr<Film> film_;
  std::string filmPath_;
  bool filmByKey_ = false;  // ctrl-m's film, which the console names
  ExitStatus status_ = ExitStatus::Ok;
};

}  // namespace

ExitStatus runFrames(Session& session, Driver& driver, Presenter* presenter,
                     std::optional<long> frameLimit) {
  return Loop(session, driver, presenter).run(frameLimit);
}

// One run of the game inside the host: the callbacks, the frame counter, the pause and the host
// keys, the trace and the key recording. The headless and window drivers both run frames through
// it, so a game played in a window replays headless frame for frame.
#pragma once

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "backend.h"
#include "drawstuff.h"
#include "key_script.h"
#include "options.h"
#include "view.h"

class TraceWriter;
class KeyRecorder;
class FrameWriter;

class Session {
 public:
  Session(const Options& options, dsFunctions* fn, int width, int height);
  ~Session();

  const Options& options() const { return options_; }
  View& view() { return currentView(); }

  // Reads the key script and tries every output (see checkOutputs) without opening any; false
  // with a one-line reason when one cannot be read or written.
  bool open(std::string& error);
  // Opens the trace and the record, then calls the start callback. Drivers call it once nothing
  // else can refuse the run (the window or the offscreen renderer is made). False with a one-line
  // reason, leaving every file as it was, when an output cannot be opened.
  bool start(std::string& error);
  // Delivers the key script's keys for this frame and then the given keys, in order (host keys act
  // on the session, game keys go to the command callback) and then, unless a close key came, runs
  // one frame: the step callback with its drawing calls going to the frame backend (and the trace).
  // A stop signal closes the game as the close key does, and so, headless, does a standard
  // output whose reader has gone. Returns false once the run ends.
  bool runFrame(std::span<const Key> keys);
  // Ends the record where the run ended, calls the stop callback and closes the files; false if a
  // write failed, with the reason when it was not said as it happened.
  bool finish(std::string& error);
  // Ends a run that failed for this reason (out of memory): its outputs are handled as after a
  // failed write; then as finish().
  void fail(const std::string& reason, std::string& error);
  // Closes the trace and record files of a run that ends before its first frame, removing those
  // it created.
  void discardOutput();
  // True once a write to the trace or the key record has failed. The failure is said at once, in
  // one line, the file closed (a trace removed, a record cut back to its whole lines) and marked
  // on the HUD; the headless driver stops there, a game in a window goes on.
  bool outputFailed() const;

  // The backend each frame's calls go to besides the trace (the run loop's frame), or nullptr.
  void setFrameBackend(Backend* backend) { frameBackend_ = backend; }
  Backend* frameBackend() const { return frameBackend_; }
  // Where ctrl-w's frames go, or nullptr: a recording under way ends (its frames all written)
  // when the writer is taken away.
  void setFrameWriter(FrameWriter* writer);
  // True once a ctrl-w frame could not be written (or the recording could not start).
  bool framesLost() const { return framesLost_; }

  long framesRun() const { return framesRun_; }
  // Frames per second in a window: --fps, then doubled and halved by PageUp and PageDown.
  double fps() const { return fps_; }
  // The frame rate the window measured over the last second, for the HUD (which holds the value
  // it showed while the game is paused).
  void setMeasuredFps(double fps) { measuredFps_ = fps; }
  bool paused() const { return paused_; }
  bool writingFrames() const { return writeFrames_; }
  // A film is wanted: from the start with --video, and from each ctrl-m that turns one on.
  bool filming() const { return filming_; }
  // The film ended before a ctrl-m asked it to (it failed): the next ctrl-m starts a new one.
  void filmEnded() { filming_ = false; }
  bool closed() const { return closed_; }
  // True when the key script holds this host key (the headless driver then prepares pictures).
  bool scriptHas(HostKey key) const;

 private:
  bool openOutputs(std::string& error);
  void hostKey(HostKey key);
  void deliver(const Key& key);
  void updateStatus();
  void endFrameRecording();
  void closeFailedOutputs();

  Options options_;
  dsFunctions* fn_;
  Backend* frameBackend_ = nullptr;
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<KeyRecorder> recorder_;
  KeyScript script_;
  std::vector<Key> delivered_;
  long framesRun_ = 0;
  long framesStepped_ = 0;  // frames the simulation ran unpaused
  long shownFrame_ = 0;     // the simulation's frame on the HUD
  double shownFps_ = -1;    // the measured rate on the HUD
  bool paused_ = false;
  long stepsPending_ = 0;  // ctrl-o presses not yet served
  FrameWriter* frameWriter_ = nullptr;
  bool writeFrames_ = false;
  bool filming_ = false;
  bool framesLost_ = false;  // a ctrl-w frame could not be written
  bool traceSaid_ = false;   // the trace failed and that was said
  bool recordSaid_ = false;  // the record failed and that was said
  bool closed_ = false;
  double fps_;
  double measuredFps_ = -1;
};

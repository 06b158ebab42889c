#include "frame_writer.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "frame_name.h"
#include "message.h"
#include "output_file.h"
#include "shown_text.h"

namespace {

// How a failed picture is named in its message.
constexpr const char* kWhat = "frame picture";
// A folder's name is shown whole: it says where the frames are.
constexpr std::size_t kShownFolder = PATH_MAX;

}  // namespace

FrameWriter::FrameWriter(int threads, std::size_t capacity)
    : threads_(threads), capacity_(capacity ? capacity : 1) {}

FrameWriter::~FrameWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool FrameWriter::begin(long frame) {
  // The folder the names are made in: getcwd gives its real name, links resolved, and fails once
  // it has been removed.
  char folder[PATH_MAX];
  if (!getcwd(folder, sizeof folder)) {
    say(std::string("ctrl-w cannot write frames: the working directory is gone (") +
        std::strerror(errno) + ")");
    return false;
  }
  std::lock_guard lock(mutex_);
  recording_ = true;
  failed_ = false;
  written_ = 0;
  std::printf("ctrl-w: writing frames to %s from frame %ld\n",
              shownText(folder, kShownFolder).c_str(), frame);
  return true;
}

void FrameWriter::write(long frame, Image image) {
  std::unique_lock lock(mutex_);
  if (!recording_ || failed_) return;
  if (threads_ <= 0) {
    lock.unlock();
    write(frame, [&](const std::string& path, std::string& error) {
      return writePng(path, image, error, kWhat, PngEffort::Fast);
    });
    return;
  }
  // The workers wait for the lock until this one lets it go.
  while (workers_.size() < static_cast<std::size_t>(threads_))
    workers_.emplace_back([this] { work(); });
  changed_.wait(lock, [this] { return queue_.size() < capacity_; });
  queue_.push_back({frame, std::move(image)});
  lock.unlock();
  changed_.notify_all();
}

void FrameWriter::write(long frame, const WriteTo& writeTo) {
  {
    std::lock_guard lock(mutex_);
    if (!recording_ || failed_) return;
  }
  std::string error;
  const std::string path = claimFrameFile(frame, error);
  const bool ok = !path.empty() && writeTo(path, error);
  // A name claimed and never written (the picture could not be drawn) goes; none is left held.
  if (!path.empty()) releaseClaim(path, ok);
  finished(frame, ok, error);
}

void FrameWriter::fail(long frame, const std::string& reason) {
  finished(
      frame, false,
      "cannot write " + std::string(kWhat) + " of frame " + std::to_string(frame) + ": " + reason);
}

// The first failure of a recording stops it, with one line: a disk that is full fails every
// frame after it the same way.
void FrameWriter::finished(long frame, bool ok, const std::string& error) {
  std::lock_guard lock(mutex_);
  if (ok) {
    ++written_;
    return;
  }
  if (failed_) return;
  failed_ = true;
  say(error + "; ctrl-w stopped at frame " + std::to_string(frame));
}

bool FrameWriter::stopped() {
  std::lock_guard lock(mutex_);
  return failed_;
}

bool FrameWriter::end() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
  if (!recording_) return true;
  recording_ = false;
  std::printf("ctrl-w: %ld frame%s written\n", written_, written_ == 1 ? "" : "s");
  return !failed_;
}

// Queued pictures are all written before a worker stops; once a frame has failed, the rest of the
// recording's queue is dropped.
void FrameWriter::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    const bool dropped = failed_;
    ++busy_;
    lock.unlock();
    changed_.notify_all();
    if (!dropped) {
      write(job.frame, [&](const std::string& path, std::string& error) {
        return writePng(path, job.image, error, kWhat, PngEffort::Fast);
      });
    }
    lock.lock();
    --busy_;
    changed_.notify_all();
  }
}

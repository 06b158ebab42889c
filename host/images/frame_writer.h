// ctrl-w's frames: each written as a PNG file of its own in the working directory, on worker
// threads so that the frame loop only hands the pictures over (or, with no workers, on the
// caller's thread), and counted as they reach the disk.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "png_image.h"

class FrameWriter {
 public:
  // Writes the frame's picture to the file named; false with a one-line reason.
  using WriteTo = std::function<bool(const std::string& path, std::string& error)>;

  // `threads` workers, started with the first picture queued (0: each picture is written on the
  // caller's thread); at most `capacity` pictures wait for one.
  FrameWriter(int threads, std::size_t capacity);
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Starts a recording from this frame with one line on standard output naming the folder. False,
  // with one line on stderr, when the working directory is gone: nothing is recorded.
  bool begin(long frame);
  // Queues the picture of this frame. Waits while the queue is full: while the recording lasts no
  // frame is dropped, and every frame queued is written, whatever signal comes.
  void write(long frame, Image image);
  // Writes this frame now, on the caller's thread, through `writeTo`.
  void write(long frame, const WriteTo& writeTo);
  // A frame that cannot be written for this reason (its picture could not be drawn).
  void fail(long frame, const std::string& reason);
  // True once a frame of this recording could not be written: that was said in one line, the
  // recording stopped there, and the frames handed over since are dropped.
  bool stopped();
  // Waits until every queued frame is written and ends the recording with one line on standard
  // output, the number of frames on disk. False when a frame could not be written.
  bool end();

 private:
  struct Job {
    long frame;
    Image image;
  };
  void work();
  void finished(long frame, bool ok, const std::string& error);

  int threads_;
  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  std::size_t busy_ = 0;  // jobs taken by a worker and not finished
  bool stopping_ = false;
  bool recording_ = false;
  bool failed_ = false;  // a frame of this recording could not be written
  long written_ = 0;     // frames of this recording on disk
  std::vector<std::thread> workers_;
};

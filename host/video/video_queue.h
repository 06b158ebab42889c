// A film encoded on a thread of its own, so that the frame loop only hands the pictures over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "png_image.h"
#include "video_support.h"
#include "video_writer.h"

class VideoQueue : public Film {
 public:
  // At most `capacity` pictures wait for the encoder.
  explicit VideoQueue(std::size_t capacity);
  // A film not finished is dropped, and removed as VideoWriter's is.
  ~VideoQueue() override;
  VideoQueue(const VideoQueue&) = delete;
  VideoQueue& operator=(const VideoQueue&) = delete;

  // Opens the film as VideoWriter::open() does, on the calling thread, and starts the encoder's.
  bool open(const std::string& path, int width, int height, double fps, std::string& error,
            std::string_view encoderOptions = {});
  // Queues the next picture; waits while the queue is full, so that no picture is ever dropped.
  // False once the film has failed: nothing more is encoded, and finish() says why.
  bool write(Image image) override;
  // Encodes every queued picture, then ends the film as VideoWriter::finish() does.
  bool finish(std::string& error) override;

  // Pictures handed over so far.
  long frames() const override { return handed_; }

 private:
  void work();
  void stopWorker();

  std::size_t capacity_;
  VideoWriter writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Image> queue_;
  bool closing_ = false;  // no more pictures come: the worker ends with the queue
  bool failed_ = false;   // the film failed: the worker drops what comes
  long handed_ = 0;       // the frame loop's own
  std::thread worker_;
};

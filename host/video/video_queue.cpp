#include "video_queue.h"

namespace {

// Pictures that wait for the encoder at most: a quarter of a second at 60 frames a second, some
// 30 MB at 800 x 600, for the moments the encoder's core is taken by something else.
constexpr std::size_t kFilmQueue = 16;

}  // namespace

std::unique_ptr<Film> openFilm(const std::string& path, int width, int height, double fps,
                               std::string& error) {
  auto film = std::make_unique<VideoQueue>(kFilmQueue);
  if (!film->open(path, width, height, fps, error)) return nullptr;
  return film;
}

VideoQueue::VideoQueue(std::size_t capacity) : capacity_(capacity ? capacity : 1) {}

VideoQueue::~VideoQueue() {
  {
    // an unfinished film is dropped whole: what still waits is not worth encoding
    std::lock_guard lock(mutex_);
    failed_ = true;
    queue_.clear();
  }
  stopWorker();
}

bool VideoQueue::open(const std::string& path, int width, int height, double fps,
                      std::string& error, std::string_view encoderOptions) {
  if (!writer_.open(path, width, height, fps, error, encoderOptions)) return false;
  worker_ = std::thread([this] { work(); });
  return true;
}

bool VideoQueue::write(Image image) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return failed_ || queue_.size() < capacity_; });
  if (failed_ || !worker_.joinable()) return false;
  queue_.push_back(std::move(image));
  ++handed_;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool VideoQueue::finish(std::string& error) {
  stopWorker();
  // the worker has ended: the writer is this thread's now
  return writer_.finish(error);
}

void VideoQueue::stopWorker() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void VideoQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Image image = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    changed_.notify_all();
    const bool ok = writer_.write(image);
    lock.lock();
    if (!ok) {
      // a failed film takes no more pictures, and the frame loop waits for none
      failed_ = true;
      queue_.clear();
      changed_.notify_all();
    }
  }
}

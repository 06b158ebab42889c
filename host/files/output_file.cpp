#include "output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "shown_text.h"
#include "stop_signals.h"

namespace {

// File names in messages are cut here: a message stays one readable line.
constexpr std::size_t kShownPath = 120;
// How often an open or write that waits looks for a stop signal.
constexpr int kWaitMilliseconds = 50;
// Links followed to find what a dangling one points to; more is a loop.
constexpr int kLinkHops = 40;
constexpr const char* kStopped = "stopped by a signal";

using Clock = std::chrono::steady_clock;

bool isFifo(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Names made by claimNewFile and not yet taken over, each with its open descriptor. Frames are
// claimed and written on several threads.
std::mutex claimsMutex;
std::vector<std::pair<std::string, int>> claims;

int takeClaim(const std::string& path) {
  std::lock_guard lock(claimsMutex);
  for (auto it = claims.begin(); it != claims.end(); ++it) {
    if (it->first != path) continue;
    const int fd = it->second;
    claims.erase(it);
    return fd;
  }
  return -1;
}

}  // namespace

std::string outputName(std::string_view what, std::string_view path) {
  return std::string(what) + " " + quotedText(path, kShownPath);
}

std::string writeTarget(const std::string& path) {
  std::string target = path;
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat info;
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    // A link that leads to a file is opened through the link.
    if (stat(target.c_str(), &info) == 0) return path;
    char next[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), next, sizeof next - 1);
    if (length <= 0) return path;
    std::string pointed(next, static_cast<std::size_t>(length));
    // A relative link points from the folder the link is in.
    const std::size_t slash = target.rfind('/');
    if (pointed[0] != '/' && slash != std::string::npos)
      pointed = target.substr(0, slash + 1) + pointed;
    target = std::move(pointed);
  }
  return path;
}

bool claimNewFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  std::lock_guard lock(claimsMutex);
  claims.emplace_back(path, fd);
  return true;
}

void releaseClaim(const std::string& path, bool written) {
  const int fd = takeClaim(path);
  if (fd < 0) return;
  ::close(fd);
  if (!written) unlink(path.c_str());
}

OutputFile::OutputFile(std::string what, OnFailure onFailure)
    : what_(std::move(what)), onFailure_(onFailure) {}

OutputFile::~OutputFile() {
  if (failed()) {
    std::string ignored;
    close(ignored);
  } else {
    discard();
  }
}

bool OutputFile::open(const std::string& path, std::string& error) {
  path_ = path;
  target_ = path;
  fd_ = takeClaim(path);
  if (fd_ >= 0) {
    created_ = regular_ = claimed_ = true;
    return true;
  }
  // Made here, the file is known to be this run's own; otherwise it is opened as it is, not
  // emptied: a run refused later leaves it untouched.
  target_ = writeTarget(path);
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  created_ = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) {
    if (isFifo(path)) {
      if (!waitForReader(error)) return false;
    } else {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    }
  }
  if (fd_ < 0) {
    error = "cannot write " + outputName(what_, path) + ": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  regular_ = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  return true;
}

// A FIFO with no reader: opened without waiting, tried again until a reader comes or a stop
// signal does.
bool OutputFile::waitForReader(std::string& error) {
  for (;;) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ >= 0) return true;
    if (errno != ENXIO) {
      error = "cannot write " + outputName(what_, path_) + ": " + std::strerror(errno);
      return false;
    }
    if (stopUnanswered()) {
      error = "cannot write " + outputName(what_, path_) + ": " + kStopped;
      return false;
    }
    poll(nullptr, 0, kWaitMilliseconds);
  }
}

// A pipe that is full: waits for its reader to take something. Once a stop signal has come, a
// reader that has taken nothing since `lastTaken` for kStalledSeconds is given up on; a stoppable
// file gives up at once.
bool OutputFile::waitUntilWritable(std::chrono::steady_clock::time_point lastTaken) {
  for (;;) {
    if (stoppable_ && stopUnanswered()) return fail(kStopped);
    if (stopPending() && Clock::now() - lastTaken >= std::chrono::seconds(kStalledSeconds)) {
      // The wait is over: the frame loop may now answer the signal as it comes to it.
      stopRequested();
      return fail(std::string(kStopped) + "; its reader took nothing for " +
                  std::to_string(kStalledSeconds) + " s");
    }
    pollfd ready = {fd_, POLLOUT, 0};
    if (poll(&ready, 1, kWaitMilliseconds) > 0) return true;
  }
}

bool OutputFile::fail(std::string reason) {
  if (reason_.empty()) reason_ = std::move(reason);
  return false;
}

bool OutputFile::writeFirst(std::string_view text) {
  if (fd_ < 0 || failed()) return false;
  if (regular_ && !created_) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < text.size())
      return fail(std::strerror(EFBIG));
  }
  return write(text);
}

bool OutputFile::write(std::string_view text) {
  if (fd_ < 0 || failed()) return false;
  if (stoppable_ && stopUnanswered()) return fail(kStopped);
  if (!replaceOldText()) return false;
  const std::size_t size = text.size();
  Clock::time_point lastTaken = Clock::now();
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
      lastTaken = Clock::now();
    } else if (n < 0 && errno == EAGAIN) {
      if (!waitUntilWritable(lastTaken)) return false;
      // The reader took something: a slow reader is no stuck run, and the run is on its way to
      // answer a stop signal, so the grace alarm that ends a stuck one is called off.
      if (stopPending()) stopRequested();
    } else if (n < 0 && errno != EINTR) {
      return fail(std::strerror(errno));
    } else if (n == 0) {
      return fail(std::strerror(EIO));
    }
  }
  whole_ += static_cast<long long>(size);
  return true;
}

// A file already there loses its old text at the first write (or move) of this run, not before.
bool OutputFile::replaceOldText() {
  if (!written_ && regular_ && !created_ && ftruncate(fd_, 0) != 0)
    return fail(std::strerror(errno));
  written_ = true;
  return true;
}

long long OutputFile::seek(long long offset, int whence) {
  if (fd_ < 0 || failed() || !regular_ || !replaceOldText()) return -1;
  const off_t at = lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0) fail(std::strerror(errno));
  return at;
}

bool OutputFile::close(std::string& error) {
  if (fd_ < 0) return !failed();
  if (::close(fd_) != 0 && errno != EINTR) fail(std::strerror(errno));
  fd_ = -1;
  if (!failed()) return true;
  error = "cannot write " + outputName(what_, path_) + ": " + reason_;
  // A file that was there before and took no write is as it was.
  if (!regular_ || (!written_ && !created_)) return false;
  if (onFailure_ == OnFailure::KeepWhole && whole_ > 0) {
    keptWhole_ = truncate(target_.c_str(), whole_) == 0;
  } else if (created_) {
    if (unlink(target_.c_str()) == 0) error += "; the unfinished " + what_ + " was removed";
  } else if (truncate(target_.c_str(), 0) == 0) {
    error += "; the unfinished " + what_ + " was emptied";
  }
  return false;
}

void OutputFile::discard() {
  if (fd_ < 0) return;
  // Nothing of a run that never started is worth keeping; a file that was already there lost
  // its old text at the first write, and keeps none of the new.
  if (regular_ && written_ && !created_) {
    // The run is over either way: a file that cannot be emptied stays as the writes left it.
    [[maybe_unused]] const int emptied = ftruncate(fd_, 0);
  }
  ::close(fd_);
  fd_ = -1;
  if (created_) unlink(target_.c_str());
}

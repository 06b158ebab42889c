// A file the run writes: a trace, a key record, a picture. It never clobbers what the run did not
// make: opening changes nothing, a file already there is emptied only by the first write, and a
// run that fails removes only the files it created. A symbolic link that points nowhere yet is
// written to its target, as a shell's `>` does.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

class OutputFile {
 public:
  // What a failed run leaves of the file.
  enum class OnFailure {
    // Nothing: a part would pass for the whole (a trace cut at a line, a picture cut short).
    Remove,
    // Everything up to the last whole write (a key record: each whole line replays).
    KeepWhole,
  };

  // `what` names the file in messages: "trace", "key record", "screenshot".
  OutputFile(std::string what, OnFailure onFailure);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Waiting for a FIFO's reader ends at a stop signal that the frame loop has not answered: it may
  // otherwise wait for ever. Waiting for room in a pipe goes on after a stop signal while the
  // reader takes something, and ends once it has taken nothing for kStalledSeconds, so a slow
  // reader still gets the whole of it. A stoppable file (a screenshot, which takes seconds when
  // large) gives up at once on a stop signal the frame loop has not answered, between any two
  // writes and while it waits.
  void setStoppable(bool stoppable) { stoppable_ = stoppable; }

  // Opens the file without changing it (a new one is created empty, a name taken by claimNewFile
  // is taken over); false with one line when it cannot.
  bool open(const std::string& path, std::string& error);
  // Writes all of the text at once; false, now and for every later write, once one has failed.
  bool write(std::string_view text);
  // Moves where the next write goes, as lseek does (`whence` SEEK_SET, SEEK_CUR or SEEK_END), and
  // gives the new offset: a film's container goes back to fill in what it knows only at its end.
  // -1 for a device or pipe, which cannot go back, and once a write has failed. Only for a file
  // removed on failure: one cut back to its whole writes counts bytes, not where they went.
  long long seek(long long offset, int whence);
  // Writes the first text of a file that the run may still refuse after it (a record's header,
  // written to find a full device before the start): a file that was there before is written
  // only when it can hold the text under the process's file size limit, so that a refusal leaves
  // it as it was. False, having written nothing to it, when it cannot.
  bool writeFirst(std::string_view text);
  // Marks the file as failed for this reason (an encoder's own error); false.
  bool fail(std::string reason);
  // Closes the file; false with one line when a write failed, after removing the file or cutting
  // it back to its last whole write (see OnFailure). Devices and pipes are never cut or removed.
  bool close(std::string& error);
  // Closes the file of a run that never started: a file this run created goes, one that was
  // already there is left as it was.
  void discard();

  bool isOpen() const { return fd_ >= 0; }
  // A regular file: seek() works.
  bool seekable() const { return fd_ >= 0 && regular_; }
  bool failed() const { return !reason_.empty(); }
  // True when open took over a name made by claimNewFile.
  bool claimed() const { return claimed_; }
  // After a failed close: true when the file was cut back to its whole writes and kept.
  bool keptWhole() const { return keptWhole_; }
  const std::string& path() const { return path_; }

 private:
  bool waitForReader(std::string& error);
  bool waitUntilWritable(std::chrono::steady_clock::time_point lastTaken);
  bool replaceOldText();

  std::string what_;
  OnFailure onFailure_;
  bool stoppable_ = false;
  std::string path_;
  std::string target_;  // the file itself: the target of a link that pointed nowhere
  int fd_ = -1;
  bool created_ = false;  // this run made the file: it may remove it
  bool regular_ = false;  // a device or pipe is never emptied, cut back or removed
  bool written_ = false;  // the first write empties a file that was already there
  long long whole_ = 0;   // bytes up to the last whole write
  std::string reason_;    // why a write failed; empty while all is well
  bool keptWhole_ = false;
  bool claimed_ = false;
};

// A reader of a pipe that has taken nothing for this long after a stop signal is given up on.
inline constexpr int kStalledSeconds = 3;

// How a message names an output: "trace 'out.jsonl'".
std::string outputName(std::string_view what, std::string_view path);

// The file a write to `path` reaches: the path itself, or, for a symbolic link that points
// nowhere (through any chain of links), the name it points to, which a write creates.
std::string writeTarget(const std::string& path);

// Makes a new, empty file under the name, which must not exist (O_EXCL): from then on the name is
// this run's own, whoever else writes in its folder, and the next OutputFile::open of it takes
// the file over. False with errno set (EEXIST: the name is taken) when it cannot.
bool claimNewFile(const std::string& path);
// Lets go of a claimed name that OutputFile::open has not taken over: the file stays when it was
// written some other way (`written`), and goes when it was not. Nothing once taken over.
void releaseClaim(const std::string& path, bool written = false);

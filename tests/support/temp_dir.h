// A folder of the test's own, and what the tests read back from the files the program wrote.
#pragma once

#include <filesystem>
#include <string>

// A new, empty folder under the system's temporary folder, removed with all it holds when the
// TempDir goes. Each is unique, so tests running at the same time never share one.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  std::string string() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The file's bytes as they are; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

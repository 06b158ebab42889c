// The command line from any bytes (arguments split at NUL): parsed without a crash, every error
// one short line, and every accepted value within what the option table promises.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "options.h"
#include "options_table.h"

static constexpr std::size_t kLongestError = 200;

static void check(bool fact) {
  if (!fact) std::abort();
}

// What each kind of value promises once it is read.
struct WithinTable {
  const Options& o;
  void operator()(const Switch&) const {}
  void operator()(const WholeNumber& v) const {
    check(!(o.*v.field) || (*(o.*v.field) >= v.low && *(o.*v.field) <= v.high));
  }
  void operator()(const Number& v) const {
    check(!(o.*v.field) || (*(o.*v.field) >= v.low && *(o.*v.field) <= v.high));
  }
  void operator()(const Size& v) const {
    const auto& width = o.*v.width;
    const auto& height = o.*v.height;
    check(width.has_value() == height.has_value());
    check(!width || (std::min(*width, *height) >= v.low && std::max(*width, *height) <= v.high));
  }
  void operator()(const Camera& v) const {
    if (o.*v.field)
      for (float number : *(o.*v.field)) check(std::isfinite(number));
  }
  void operator()(const FileName&) const {}  // empty is unset: a name given is never empty
  void operator()(const Directory& v) const { check(!(o.*v.field) || !(o.*v.field)->empty()); }
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words(1, "cannoncar");
  words.emplace_back();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);

  const OptionsResult result = parseOptions(static_cast<int>(words.size()), argv.data());
  if (!result.error.empty()) {
    check(result.error.size() <= kLongestError);
    check(result.error.find('\n') == std::string::npos);
    return 0;
  }
  for (const OptionRow& row : optionTable()) std::visit(WithinTable{result.options}, row.value);
  return 0;
}

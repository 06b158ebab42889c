#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/console_text.h"

namespace {

// "총점수" in CP949: each Hangul syllable is two bytes.
const std::string kTotalUtf8 = "총점수 : 3";
const std::string kTotalCp949 = "\xC3\xD1\xC1\xA1\xBC\xF6 : 3";

TEST(ConsoleText, KoreanLocalesGetCp949AndOthersUtf8) {
  struct Case {
    const char* codeset;
    std::string expected;
  };
  const Case cases[] = {
      {"CP949", kTotalCp949}, {"EUC-KR", kTotalCp949},        {"euckr", kTotalCp949},
      {"UTF-8", kTotalUtf8},  {"ANSI_X3.4-1968", kTotalUtf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertText(kTotalUtf8, c.codeset), c.expected) << c.codeset;
  }
}

TEST(ConsoleText, UnmappableOrBrokenCharactersBecomeQuestionMarksAndTheRestSurvives) {
  EXPECT_EQ(convertText("a\xF0\x9F\x98\x80z", "CP949"), "a?z");  // an emoji has no CP949 form
  EXPECT_EQ(convertText("a\xFFz", "CP949"), "a?z");              // not UTF-8 at all
}

// The environment's locale variables, put back as they were when the test ends.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~LocaleVariables() {
    for (const auto& [name, value] : saved_) set(name.c_str(), value ? value->c_str() : nullptr);
  }
  // Sets LC_ALL, LC_CTYPE and LANG; nullptr unsets one.
  static void setAll(const char* all, const char* ctype, const char* lang) {
    set("LC_ALL", all);
    set("LC_CTYPE", ctype);
    set("LANG", lang);
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  static void set(const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

bool localeInstalled(const char* name) {
  locale_t locale = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  ::freelocale(locale);
  return true;
}

// The console's code set comes from LC_CTYPE as the C library ranks the variables: LC_ALL over
// LC_CTYPE over LANG. The Korean cases need the ko_KR.CP949 locale (the test set-up makes it);
// where it is missing they are skipped after the others have run.
TEST(ConsoleText, TheLocalesCharacterTypeDecidesTheConsoleCodeset) {
  struct Case {
    const char *all, *ctype, *lang;
    const char* codeset;
    const std::string& total;
  };
  const Case cases[] = {
      {"C.UTF-8", nullptr, nullptr, "UTF-8", kTotalUtf8},
      {"C", nullptr, nullptr, "ANSI_X3.4-1968", kTotalUtf8},
      {nullptr, nullptr, nullptr, "ANSI_X3.4-1968", kTotalUtf8},
      {"ko_KR.CP949", nullptr, nullptr, "CP949", kTotalCp949},
      {nullptr, "ko_KR.CP949", "C.UTF-8", "CP949", kTotalCp949},
      {nullptr, nullptr, "ko_KR.CP949", "CP949", kTotalCp949},
      {"C.UTF-8", "ko_KR.CP949", "ko_KR.CP949", "UTF-8", kTotalUtf8},
      {nullptr, "C.UTF-8", "ko_KR.CP949", "UTF-8", kTotalUtf8},
  };
  const LocaleVariables restore;
  const bool korean = localeInstalled("ko_KR.CP949");
  for (const Case& c : cases) {
    const auto name = [](const char* value) { return value ? value : "(unset)"; };
    SCOPED_TRACE(std::string("LC_ALL=") + name(c.all) + " LC_CTYPE=" + name(c.ctype) +
                 " LANG=" + name(c.lang));
    if (!korean && c.codeset == std::string("CP949")) continue;
    LocaleVariables::setAll(c.all, c.ctype, c.lang);
    EXPECT_EQ(consoleCodeset(), c.codeset);
    EXPECT_EQ(convertText(kTotalUtf8, consoleCodeset()), c.total);
  }
  if (!korean) GTEST_SKIP() << "locale ko_KR.CP949 is not available: its cases were not run";
}

}  // namespace

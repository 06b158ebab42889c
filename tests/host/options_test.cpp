/*
 * Checks the command-line parser against its option table. It checks that every name and both ends
 * of every range parse, that the defaults hold, and that bad input gives a single line naming the
 * offending text. It checks how a lone argument is sorted into an option or the texture directory.
 * It also checks that the help text, the README's options table and the fuzzer dictionary match
 * the table. Each test goes through parse, which puts a program name in front as argv does, and
 * reads the parser's error text and Options.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "help_table.h"
#include "options.h"
#include "options_table.h"
#include "tests/support/temp_dir.h"

namespace {

// The vector is taken by value, so putting the program name in front never touches the caller's
// list; the pointers must outlive the call, which string literals and the callers' local strings
// do.
OptionsResult parse(std::vector<const char*> args) {
  args.insert(args.begin(), "cannoncar");
  return parseOptions(static_cast<int>(args.size()), args.data());
}

// All options are parsed in one call, mixing the "--name value", "--name=value" and single-dash
// forms; "3e1" in --view shows that exponents are read, giving 30.
TEST(Options, EveryOptionIsRead) {
  OptionsResult r = parse({"--textures",
                           "mytextures",
                           "-notex",
                           "-noshadows",
                           "-pause",
                           "--headless",
                           "--frames",
                           "200",
                           "--keys",
                           "k.txt",
                           "--record=r.txt",
                           "--trace",
                           "t.jsonl",
                           "--screenshot",
                           "s.png",
                           "--video",
                           "v.webm",
                           "--size",
                           "320x240",
                           "--fps",
                           "20",
                           "--view",
                           "-1.5,2,3e1,90,-22.5,0",
                           "--hud"});
  ASSERT_EQ(r.error, "");
  const Options& o = r.options;
  EXPECT_FALSE(o.textures);
  EXPECT_FALSE(o.shadows);
  EXPECT_TRUE(o.pause);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 200);
  EXPECT_EQ(o.keysFile, "k.txt");
  EXPECT_EQ(o.recordFile, "r.txt");
  EXPECT_EQ(o.traceFile, "t.jsonl");
  EXPECT_EQ(o.screenshotFile, "s.png");
  EXPECT_EQ(o.videoFile, "v.webm");
  EXPECT_EQ(o.width, 320);
  EXPECT_EQ(o.height, 240);
  EXPECT_EQ(o.fps, 20.0);
  EXPECT_EQ(o.texturesDir, "mytextures");
  ASSERT_TRUE(o.view);
  EXPECT_EQ(*o.view, (std::array<float, 6>{-1.5f, 2, 30, 90, -22.5f, 0}));
  EXPECT_TRUE(o.hud);
  // "-noshadow" is checked apart from the "-noshadows" above, each turning shadows off.
  EXPECT_TRUE(parse({"-noshadow"}).options.shadows == false);
  EXPECT_TRUE(parse({"-h"}).options.help);
}

// A value each kind takes at the ends of its range: the table's own bounds, as --help shows them,
// read back in.
std::vector<std::string> valuesAtTheEnds(const OptionValue& value) {
  // std::visit needs an overload for every kind of OptionValue, so a new kind will not compile
  // until it is given its ends here.
  struct Ends {
    // A switch takes no value; the empty string tells the caller to pass the name alone.
    std::vector<std::string> operator()(const Switch&) const { return {""}; }
    std::vector<std::string> operator()(const WholeNumber& v) const {
      return {std::to_string(v.low), std::to_string(v.high)};
    }
    std::vector<std::string> operator()(const Number& v) const {
      return {numberText(v.low), numberText(v.high)};
    }
    std::vector<std::string> operator()(const Size& v) const {
      // Both orders are tried, so width and height each meet both bounds; with 16 and 8192 this
      // gives "16x8192" and "8192x16".
      const std::string low = std::to_string(v.low), high = std::to_string(v.high);
      return {low + "x" + high, high + "x" + low};
    }
    std::vector<std::string> operator()(const Camera&) const { return {"0,0,0,0,0,0"}; }
    std::vector<std::string> operator()(const FileName&) const { return {"f"}; }
    std::vector<std::string> operator()(const Directory&) const { return {"d"}; }
  };
  return std::visit(Ends{}, value);
}

// Every name of the table is read as its option, with each end of its range, and a switch turns
// something away from its default.
TEST(Options, EveryNameOfTheTableIsReadOnceWithinItsRange) {
  std::set<std::string_view> names;
  for (const OptionRow& row : optionTable()) {
    for (std::string_view name : row.names) {
      // Empty entries in a row's names are unused slots and are skipped here, as in the README and
      // dictionary tests below.
      if (name.empty()) continue;
      EXPECT_TRUE(names.insert(name).second) << name << " is in the table twice";
      // findOption must hand back this very row, so the row addresses are compared.
      EXPECT_EQ(findOption(name), &row) << name;
      const std::string word(name);
      for (const std::string& value : valuesAtTheEnds(row.value)) {
        // "--headless" follows the name so the name is never a lone argument, which could be taken
        // as the texture directory instead.
        OptionsResult r = value.empty() ? parse({word.c_str(), "--headless"})
                                        : parse({word.c_str(), value.c_str(), "--headless"});
        EXPECT_EQ(r.error, "") << name << " " << value;
      }
      if (const auto* set = std::get_if<Switch>(&row.value)) {
        // The Switch holds a pointer to an Options member and the value it sets there; a value
        // equal to the default would make the switch do nothing.
        EXPECT_NE(Options{}.*set->field, set->value) << name << " changes nothing";
        EXPECT_EQ(parse({word.c_str(), "--headless"}).options.*set->field, set->value) << name;
      }
    }
  }
}

TEST(Options, DefaultsLeaveTheGameItsSettings) {
  OptionsResult r = parse({});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.textures && r.options.shadows);
  EXPECT_FALSE(r.options.headless || r.options.pause || r.options.help);
  // Zero frames, width and fps and an empty view stand for "not given", leaving the game its own
  // settings.
  EXPECT_FALSE(r.options.frames || r.options.width || r.options.fps || r.options.view);
}

TEST(Options, BadOptionsAndValuesAreNamedInOneLine) {
  struct Case {
    std::vector<const char*> args;
    const char* named;
  };
  // Each expected text need only appear somewhere in the error; quoted values show that the parser
  // names the exact text it refused.
  const std::vector<Case> cases = {
      {{"--bogus"}, "'--bogus'"},
      {{"-x"}, "'-x'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "'ten'"},
      {{"--frames", "-5"}, "'-5'"},
      {{"--frames", "0"}, "'0'"},
      {{"--frames", "99999999999999999999999"}, "--frames"},
      {{"--frames", "1000000001"}, "'1000000001'"},
      {{"--frames", "12abc"}, "'12abc'"},
      {{"--fps", "0"}, "--fps"},
      {{"--fps", "-3"}, "--fps"},
      {{"--fps", "nan"}, "--fps"},
      {{"--fps", "1e9"}, "--fps"},
      {{"--fps", "1e-10"}, "--fps"},  // its frame period would overflow the clock
      {{"--fps", "0.09"}, "--fps"},
      {{"--fps", "1000.5"}, "--fps"},
      {{"--size", "800"}, "--size"},
      {{"--size", "0x0"}, "--size"},
      {{"--size", "-800x600"}, "--size"},
      {{"--size", "100000x600"}, "--size"},
      {{"--size", "800x600x3"}, "--size"},
      {{"--view"}, "--view needs a value"},
      {{"--view", "1,2,3"}, "'1,2,3'"},
      {{"--view", "1,2,3,4,5,6,7"}, "'1,2,3,4,5,6,7'"},
      {{"--view", "1,2,,4,5,6"}, "'1,2,,4,5,6'"},
      {{"--view", "1,2,3,4,5,"}, "'1,2,3,4,5,'"},
      {{"--view", "1,2,x,4,5,6"}, "'1,2,x,4,5,6'"},
      {{"--view", "1,2,3,4,5,inf"}, "--view needs six numbers"},
      {{"--view", "1,2,3,4,5,nan"}, "--view needs six numbers"},
      {{"--view", "1 ,2,3,4,5,6"}, "--view needs six numbers"},
      {{"--trace="}, "--trace needs a file name"},
      {{"--keys"}, "--keys needs a value"},
      // control characters are shown escaped, so the message stays one line (found by fuzzing)
      {{"--f\nx"}, "'--f\\x0ax'"},
      {{"--frames", "1\n2"}, "'1\\x0a2'"},
      {{"--size", "\x1b[2J"}, "'\\x1b[2J'"},
  };
  for (const Case& c : cases) {
    OptionsResult r = parse(c.args);
    EXPECT_NE(r.error.find(c.named), std::string::npos) << c.args[0] << ": " << r.error;
    // No error may hold a line end, even where the input did, since control characters are shown
    // escaped.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  }
}

// The game takes a lone argument for its texture directory; the host decides what it really is.
TEST(Options, ALoneArgumentIsAnOptionOrTheTextureDirectoryAndAStrayOneIsRefused) {
  const TempDir dir;
  // A real "-tex" directory lets a lone "-tex" resolve as the texture directory; it is made
  // relative to the working directory, which is changed to the temporary one.
  std::filesystem::create_directories(dir / "-tex");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  struct Case {
    std::vector<const char*> args;
    const char* error;  // part of the error, or "" for none
    bool gameArgumentIsOption;
  };
  const Case cases[] = {
      {{"-noshadow"}, "", true},                     // the option, and the default textures
      {{"--headless"}, "", true},                    //
      {{"--frames=5"}, "", true},                    //
      {{"mytex"}, "", false},                        // the texture directory, there or not
      {{"-tex"}, "", false},                         // a directory of that name is there
      {{"-texx"}, "unknown option '-texx'", false},  // nothing of that name: a typo
      {{"mytex", "--headless"}, "unexpected argument 'mytex'", false},
      {{"--headless", "mytex"}, "unexpected argument 'mytex'", false},
      {{"--headless", "-tex"}, "unknown option '-tex'", false},
      {{"--frames", "5", "-"}, "unexpected argument '-'", false},
  };
  for (const Case& c : cases) {
    OptionsResult r = parse(c.args);
    // An empty expected error means the parse must succeed, and then gameArgumentIsOption is
    // checked instead.
    if (*c.error) {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << c.args[0] << ": " << r.error;
    } else {
      EXPECT_EQ(r.error, "") << c.args[0];
      EXPECT_EQ(r.options.gameArgumentIsOption, c.gameArgumentIsOption) << c.args[0];
    }
  }
  // The loop uses only EXPECT, so this line is always reached and the working directory is put
  // back for the tests after it.
  std::filesystem::current_path(before);
}

// The messages as they read, the ranges in them made from the table.
TEST(Options, MessagesSayWhatTheValueNeeds) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--frames", "0"}, "--frames needs a whole number from 1 to 1000000000, not '0'"},
      {{"--fps=2000"}, "--fps needs a number from 0.1 to 1000, not '2000'"},
      {{"--size", "8x8"}, "--size needs WIDTHxHEIGHT, each from 16 to 8192, not '8x8'"},
      {{"--view", "1"}, "--view needs six numbers X,Y,Z,H,P,R, not '1'"},
      {{"--screenshot="}, "--screenshot needs a file name"},
      {{"--textures="}, "--textures needs a directory"},
      {{"--headless", "--fps"}, "--fps needs a value (see --help)"},
      {{"--hud=1"}, "unknown option '--hud=1' (see --help)"},
      {{"-notex", "-notex=1"}, "unknown option '-notex=1' (see --help)"},
      {{"a", "-pause"},
       "unexpected argument 'a' (a texture directory among options goes with --textures DIR; see "
       "--help)"},
  };
  // Whole messages are compared, so the ranges written in them must match the table's bounds.
  for (const Case& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args[0];
}

TEST(Options, HugeValuesAreCutShortInTheMessage) {
  std::string huge(100000, '9');
  OptionsResult r = parse({"--frames", huge.c_str()});
  // A 100000-digit value must be cut down to keep the message under 200 characters.
  EXPECT_LT(r.error.size(), 200u);
  // each control character takes four places once escaped (found by fuzzing)
  std::string controls(100, '\x18');
  // Escaped, the 100 control characters would fill 400 places, so the cut must count shown
  // characters and not input bytes.
  EXPECT_LT(parse({"--frames", controls.c_str()}).error.size(), 200u);
}

// Runs of blanks and line ends as one space, as a wrapped line reads.
std::string oneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    // A blank is added only after a character that is not a space, so leading blanks go and runs
    // shrink to one; "a \n  b" becomes "a b".
    if (!blank || (!out.empty() && out.back() != ' ')) out += blank ? ' ' : c;
  }
  return out;
}

TEST(Options, HelpListsEveryOptionAndKey) {
  EXPECT_TRUE(parse({"--help"}).options.help);
  std::string help = helpText();
  // These words are listed by hand, apart from the table, so a key or option that has fallen out
  // of both would still be caught.
  for (const char* word : {"-notex", "-noshadow", "-pause", "--headless", "--frames", "--keys",
                           "--record", "--trace", "--screenshot", "--video", "--size", "--fps",
                           "ctrl-p", "ctrl-o", "ctrl-x", "space", "AutoEnableDepth"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // Every option of the table and every key, whole however it is wrapped.
  const std::string read = oneLine(help);
  for (const OptionRow& row : optionTable()) {
    // The spaces on both sides make the head and description match only as whole words, not inside
    // longer text.
    const std::string entry = " " + optionHead(row) + " " + optionDescription(row) + " ";
    EXPECT_NE(read.find(entry), std::string::npos) << entry;
  }
  for (const KeyGroup& group : keyHelp())
    for (const KeyHelp& key : group.keys) {
      const std::string entry = " " + std::string(key.keys) + " " + std::string(key.text) + " ";
      EXPECT_NE(read.find(entry), std::string::npos) << entry;
    }
  std::istringstream lines(help);
  // Each help line must fit in 79 columns.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

std::string sourceFile(const std::string& name) {
  // The build supplies the source directory; a file that cannot be read gives empty text, which
  // the caller's search then fails on.
  std::ifstream in(std::string(CANNONCAR_SOURCE_DIR) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The README's table of options is the option table: names and value in code, then the same
// description as --help.
TEST(Options, ReadmeTableIsTheOptionTable) {
  std::string expected = "| option | meaning |\n|---|---|\n";
  for (const OptionRow& row : optionTable()) {
    std::string names;
    for (std::string_view name : row.names)
      if (!name.empty()) names += (names.empty() ? "`" : ", `") + std::string(name) + "`";
    // The value name goes in before the closing backtick, at size()-1, so "`--frames`" with value
    // name V becomes "`--frames V`".
    if (const std::string_view value = valueName(row.value); !value.empty())
      names.insert(names.size() - 1, " " + std::string(value));
    expected += "| " + names + " | " + optionDescription(row) + " |\n";
  }
  const std::string readme = sourceFile("README.md");
  const size_t start = readme.find("| option | meaning |\n");
  ASSERT_NE(start, std::string::npos) << "README.md has no table of options";
  // The table ends at its first blank line; the substring keeps the newline of its last row, to
  // match the expected text.
  const size_t end = readme.find("\n\n", start);
  EXPECT_EQ(readme.substr(start, end + 1 - start), expected)
      << "the README's options table should read:\n"
      << expected;
}

// The fuzzer's dictionary holds every option name of the table and no name the table lacks.
TEST(Options, FuzzDictionaryHoldsTheNamesOfTheTable) {
  std::set<std::string> inTable, inDictionary;
  for (const OptionRow& row : optionTable())
    for (std::string_view name : row.names)
      if (!name.empty()) inTable.insert(std::string(name));
  std::istringstream lines(sourceFile("fuzz/options.dict"));
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("\"-")) inDictionary.insert(line.substr(1, line.rfind('"') - 1));
  // Comparing the sets catches both a missing name and an extra name.
  EXPECT_EQ(inDictionary, inTable);
}

}  // namespace

// The one output-file type behind traces, key records and pictures: what a run leaves behind,
// whatever becomes of it, and the frame names and message text that go with it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame_name.h"
#include "output_file.h"
#include "shown_text.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  std::string file(const char* name, const char* text = nullptr) {
    const fs::path path = dir / name;
    if (text) std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  TempDir dir;
};

// What each ending leaves, for a file that was there before the run and one the run made.
TEST_F(OutputFileTest, EachEndingLeavesWhatBelongsToIt) {
  enum class Ending { Discard, Close, FailAfterWrites };
  struct Case {
    const char* name;
    OutputFile::OnFailure onFailure;
    bool existed;
    bool write;
    Ending ending;
    bool kept;             // the file is still there
    const char* contents;  // what it holds then
  };
  using F = OutputFile::OnFailure;
  const Case cases[] = {
      // a refused run: the old file is untouched, a new one goes
      {"refused-old", F::Remove, true, false, Ending::Discard, true, "old text\n"},
      {"refused-new", F::Remove, false, false, Ending::Discard, false, ""},
      // a run that writes replaces the old text only when it writes
      {"whole-old", F::Remove, true, true, Ending::Close, true, "one\ntwo\n"},
      {"whole-new", F::Remove, false, true, Ending::Close, true, "one\ntwo\n"},
      {"silent-old", F::Remove, true, false, Ending::Close, true, "old text\n"},
      // a failed trace or picture keeps no part that could pass for the whole
      {"failed-new", F::Remove, false, true, Ending::FailAfterWrites, false, ""},
      {"failed-old", F::Remove, true, true, Ending::FailAfterWrites, true, ""},
      // a failed record keeps its whole writes
      {"record-new", F::KeepWhole, false, true, Ending::FailAfterWrites, true, "one\ntwo\n"},
      {"record-old", F::KeepWhole, true, true, Ending::FailAfterWrites, true, "one\ntwo\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.name, c.existed ? "old text\n" : nullptr);
    std::string error;
    {
      OutputFile out("trace", c.onFailure);
      ASSERT_TRUE(out.open(path, error)) << error;
      EXPECT_EQ(readFile(path), c.existed ? "old text\n" : "");  // opening changes nothing
      if (c.write) {
        EXPECT_TRUE(out.write("one\n"));
        EXPECT_TRUE(out.write("two\n"));
      }
      switch (c.ending) {
        case Ending::Discard:
          out.discard();
          break;
        case Ending::Close:
          EXPECT_TRUE(out.close(error)) << error;
          break;
        case Ending::FailAfterWrites:
          out.fail("disk full");
          EXPECT_FALSE(out.write("thr"));
          EXPECT_FALSE(out.close(error));
          EXPECT_NE(error.find("cannot write trace '" + path + "': disk full"), std::string::npos)
              << error;
          break;
      }
    }
    EXPECT_EQ(fs::exists(path), c.kept);
    if (c.kept) {
      EXPECT_EQ(readFile(path), c.contents);
    }
  }
}

TEST_F(OutputFileTest, AFailedTraceSaysWhatBecameOfIt) {
  struct Case {
    bool existed;
    const char* said;
  };
  for (const Case& c : {Case{false, "; the unfinished trace was removed"},
                        Case{true, "; the unfinished trace was emptied"}}) {
    const std::string path = file(c.existed ? "old" : "new", c.existed ? "old\n" : nullptr);
    OutputFile out("trace", OutputFile::OnFailure::Remove);
    std::string error;
    ASSERT_TRUE(out.open(path, error)) << error;
    out.write("x\n");
    out.fail("disk full");
    EXPECT_FALSE(out.close(error));
    EXPECT_TRUE(error.ends_with(c.said)) << error;
  }
}

TEST_F(OutputFileTest, DevicesAreNeitherEmptiedNorRemoved) {
  OutputFile out("trace", OutputFile::OnFailure::Remove);
  std::string error;
  ASSERT_TRUE(out.open("/dev/full", error)) << error;
  EXPECT_FALSE(out.write("x\n"));
  EXPECT_FALSE(out.close(error));
  EXPECT_EQ(error, "cannot write trace '/dev/full': No space left on device");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(OutputFileTest, OpenFailuresNameTheFileAndMakeNothing) {
  fs::create_directory(dir / "sub");
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {{(dir / "missing" / "t").string(), "No such file or directory"},
                        {(dir / "sub").string(), "Is a directory"}};
  for (const Case& c : cases) {
    OutputFile out("key record", OutputFile::OnFailure::KeepWhole);
    std::string error;
    EXPECT_FALSE(out.open(c.path, error));
    EXPECT_EQ(error, "cannot write key record '" + c.path + "': " + c.reason);
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// A frame's (or a film's) name is taken with O_EXCL: a name already there (a file, a link to
// nowhere, a frame of another game writing in the same folder) is skipped, never shared.
TEST_F(OutputFileTest, FrameNamesAreClaimedNeverShared) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  std::string error;
  EXPECT_EQ(claimFrameFile(3, error), "frame00003.png");
  std::ofstream("frame00003-2.png") << "kept";
  fs::create_symlink("nowhere", "frame00003-3.png");
  // a second game claiming the same frame
  EXPECT_EQ(claimFrameFile(3, error), "frame00003-4.png");
  EXPECT_EQ(claimFrameFile(123456, error), "frame123456.png");
  EXPECT_EQ(readFile("frame00003-2.png"), "kept");
  // ctrl-m's films take their names the same way
  std::ofstream("film00003.mp4") << "kept";
  EXPECT_EQ(claimFilmFile(3, error), "film00003-2.mp4");
  EXPECT_EQ(readFile("film00003.mp4"), "kept");
  releaseClaim("film00003-2.mp4");
  EXPECT_FALSE(fs::exists("film00003-2.mp4"));
  // a claimed name is taken over by the writer as the run's own: a failure removes it
  {
    OutputFile out("frame picture", OutputFile::OnFailure::Remove);
    ASSERT_TRUE(out.open("frame00003.png", error)) << error;
    EXPECT_TRUE(out.claimed());
    out.write("part");
    out.fail("disk full");
    EXPECT_FALSE(out.close(error));
    EXPECT_TRUE(error.ends_with("the unfinished frame picture was removed")) << error;
  }
  EXPECT_FALSE(fs::exists("frame00003.png"));
  // one that is never written goes when released
  releaseClaim("frame00003-4.png");
  EXPECT_FALSE(fs::exists("frame00003-4.png"));
  releaseClaim("frame123456.png");
  // the working directory removed under the game
  fs::remove_all(dir);
  EXPECT_EQ(claimFrameFile(4, error), "");
  EXPECT_EQ(error, "cannot write frame picture 'frame00004.png': No such file or directory");
  fs::current_path(before);
}

// A link that points nowhere is written to its target, as a shell's > does; a failure removes the
// target the run made, never the link.
TEST_F(OutputFileTest, ALinkToNowhereIsWrittenToItsTarget) {
  fs::create_directory(dir / "sub");
  fs::create_symlink("sub/shot.png", dir / "link.png");
  fs::create_symlink("link.png", dir / "chain.png");
  EXPECT_EQ(writeTarget((dir / "chain.png").string()), (dir / "sub/shot.png").string());
  EXPECT_EQ(writeTarget((dir / "sub").string()), (dir / "sub").string());
  for (bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "failed" : "whole");
    OutputFile out("screenshot", OutputFile::OnFailure::Remove);
    std::string error;
    ASSERT_TRUE(out.open((dir / "chain.png").string(), error)) << error;
    EXPECT_TRUE(out.write("picture"));
    if (fails) out.fail("disk full");
    EXPECT_EQ(out.close(error), !fails);
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(fs::exists(dir / "sub/shot.png"), !fails);
  }
  EXPECT_EQ(readFile(dir / "chain.png"), "picture");
}

// A record's header is written before the start, to find a device that takes nothing; a file that
// was there before is left as it was when the file size limit would refuse it.
TEST_F(OutputFileTest, AFirstWriteThatCannotFitLeavesTheOldFile) {
  signal(SIGXFSZ, SIG_IGN);
  const std::string old = file("precious.keys", "0 w w\n5 space\n");
  const std::string made = (dir / "new.keys").string();
  rlimit unlimited{}, limited{};
  getrlimit(RLIMIT_FSIZE, &unlimited);
  limited = unlimited;
  limited.rlim_cur = 10;
  for (const std::string& path : {old, made}) {
    OutputFile out("key record", OutputFile::OnFailure::KeepWhole);
    std::string error;
    ASSERT_TRUE(out.open(path, error)) << error;
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool wrote = out.writeFirst("# cannoncar key script: a header longer than the limit\n");
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(out.close(error));
    EXPECT_NE(error.find("': File too large"), std::string::npos) << error;
    out.discard();
  }
  EXPECT_EQ(readFile(old), "0 w w\n5 space\n");
  EXPECT_FALSE(fs::exists(made));
}

TEST(ShownText, ControlCharactersAreEscapedAndLongTextCut) {
  struct Case {
    const char* text;
    std::size_t limit;
    const char* shown;
  };
  const Case cases[] = {
      {"plain", 40, "plain"},
      {"a\nb", 40, "a\\x0ab"},
      {"\x1b[2J", 40, "\\x1b[2J"},
      {"\x7f", 40, "\\x7f"},
      {"우리말", 40, "우리말"},                                   // UTF-8 is shown as it is
      {"\xc2\x9b[2J", 40, "\\xc2\\x9b[2J"},                       // a C1 control, as UTF-8
      {"lat\xe9n", 40, "lat\\xe9n"},                              // Latin-1, not UTF-8
      {"\xed\xa0\x80\xc0\xaf", 40, "\\xed\\xa0\\x80\\xc0\\xaf"},  // a surrogate, an overlong /
      {"abcdefgh", 4, "abcd..."},
      {"\n\n\n", 8, "\\x0a\\x0a..."},  // the limit counts shown
                                       // characters
  };
  for (const Case& c : cases) EXPECT_EQ(shownText(c.text, c.limit), c.shown) << c.text;
  EXPECT_EQ(quotedText("x\ty", 40), "'x\\x09y'");
}

}  // namespace

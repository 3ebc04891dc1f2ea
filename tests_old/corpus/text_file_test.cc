/*
 * Checks, byte by byte, how a text file is read into lines and how lines are written back with CR
 * LF. Reading replaces whatever the vector held, and a failed read leaves it empty and gives the
 * reason through an optional string. A failed write returns false and prints its reason on stderr
 * instead.
 */
#include "corpus/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using Lines = std::vector<std::string>;

struct LinesCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

TEST(ReadLines, SplitsAtLineFeedsAndDropsTheCarriageReturnBeforeThem) {
  // Just the one CR next to the LF goes: "a\rb\r\r\n" keeps its first two. The explicit lengths
  // let the zero byte into the strings.
  const LinesCase cases[] = {
      {"CR LF", "um\r\ndois\r\n", {"um", "dois"}},
      {"LF only", "um\ndois\n", {"um", "dois"}},
      {"last line without LF", "um\ndois", {"um", "dois"}},
      {"empty lines count", "um\r\n\r\n\ntr\xeas\r\n", {"um", "", "", "tr\xeas"}},
      {"lone CR is kept", "a\rb\r\r\n", {"a\rb\r"}},
      {"empty file", "", {}},
      {"one empty line", "\n", {""}},
      {"bytes kept as they are", std::string("\x93x\x00y\x94\n", 6),
       {std::string("\x93x\x00y\x94", 5)}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::write_file("t.txt", c.bytes);
    // A reader that appended, or left the vector alone for an empty file, would keep this entry
    // and fail.
    Lines lines = {"stale"};
    ASSERT_TRUE(read_lines("t.txt", lines));
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(ReadLines, MissingFileOrFolderIsRefusedWithAReason) {
  test::TempDir dir;
  std::filesystem::create_directory("folder");
  Lines lines = {"stale"};
  std::string why;
  EXPECT_FALSE(read_lines("missing.txt", lines, &why));
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(why, "No such file or directory");
  // Refilled because the first refusal emptied it, so that clearing is tested for the folder too.
  lines = {"stale"};
  EXPECT_FALSE(read_lines("folder", lines, &why));
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(why, "not a regular file");
}

TEST(WriteFile, EndsEveryLineWithCrLfAndReportsAFileThatCannotBeMade) {
  test::TempDir dir;
  std::string content;
  append_line(content, "um");
  append_line(content, "");
  ASSERT_TRUE(write_file("out.txt", content));
  EXPECT_EQ(test::read_file("out.txt"), "um\r\n\r\n");

  testing::internal::CaptureStderr();
  EXPECT_FALSE(write_file("no/such/folder/out.txt", content));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tessela: error: cannot create 'no/such/folder/out.txt': No such "
            "file or directory\n");
}

}  // namespace

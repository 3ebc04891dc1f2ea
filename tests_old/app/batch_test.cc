/*
 * Feeds command lines to parse_batch_options and batch_main and compares the options, the exact
 * messages, the exit status and both output streams. Two tables drive the parser tests, one of
 * accepted lines with the options they give, one of refused lines with their message. A third
 * table calls batch_main in this process, inside a temporary folder, with its output captured.
 * Expected options start from the defaults of BatchOptions, so a row names just what its arguments
 * should change.
 */
#include "app/batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/diagnostics.h"
#include "test_util.h"

namespace {

using Args = std::vector<std::string>;

// Takes a plain function pointer, so the lambdas in the table must capture nothing.
BatchOptions options_with(void (*change)(BatchOptions&)) {
  BatchOptions o;
  change(o);
  return o;
}

// Compares field by field so that a failure shows which one differs and the rest are still
// checked. A field added to BatchOptions goes unchecked until it is added here.
void expect_same(const BatchOptions& got, const BatchOptions& want) {
  EXPECT_EQ(got.folder, want.folder);
  EXPECT_EQ(got.first, want.first);
  EXPECT_EQ(got.last, want.last);
  EXPECT_EQ(got.operators, want.operators);
  EXPECT_EQ(got.rate, want.rate);
  EXPECT_EQ(got.flag, want.flag);
  EXPECT_EQ(got.slots, want.slots);
  EXPECT_EQ(got.help, want.help);
}

TEST(ParseBatchOptions, GoodCommandLines) {
  struct Good {
    Args args;
    BatchOptions want;
  };
  const Good cases[] = {
      {{"--first", "3"}, options_with([](BatchOptions& o) {
         o.first = 3;
         // Without --last the range ends at --first: a single cluster.
         o.last = 3;
       })},
      {{"-C", "demo", "--first", "-2", "--last", "+40", "--operator",
        "Contexto", "--operator", "General", "--rate", "0.25", "--rerank",
        "--slots", "1000"},
       options_with([](BatchOptions& o) {
         o.folder = "demo";
         // Both signs are accepted, the minus of "-2" and the plus of "+40", and a value starting
         // with a dash is not taken for an option.
         o.first = -2;
         o.last = 40;
         // A repeated --operator adds to the list, in the order given.
         o.operators = {"Contexto", "General"};
         o.rate = 0.25f;
         // --rerank takes no value; it turns flag to 1.
         o.flag = 1;
         o.slots = 1000;
       })},
      // A range that runs backwards processes no cluster; it is allowed.
      {{"--last", "1", "--first", "2147483647", "--rate", "1", "--slots", "1"},
       options_with([](BatchOptions& o) {
         // The largest 32-bit value is accepted. --last comes before --first here, and the later
         // --first must not overwrite it.
         o.first = 2147483647;
         o.last = 1;
         o.rate = 1.0f;
         o.slots = 1;
       })},
      // Operator names are taken from UTF-8 into the corpus's code page.
      {{"--first", "1", "--operator", "Conte\xC3\xBA" "do", "--rate", "3e-1"},
       options_with([](BatchOptions& o) {
         o.first = 1;
         o.last = 1;
         // The two bytes C3 BA become the single byte FA. The literals are split because "d" would
         // otherwise be read as another hex digit of the escape. No rate is set, so the row also
         // needs the default to equal what "3e-1" parses to.
         o.operators = {"Conte\xFA" "do"};
       })},
      {{"--help"}, options_with([](BatchOptions& o) { o.help = true; })},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    BatchOptions got;
    std::string why;
    // ASSERT leaves the test at the first refused line, as its options would mean nothing to
    // expect_same.
    ASSERT_TRUE(parse_batch_options(c.args, got, why)) << why;
    expect_same(got, c.want);
  }
}

TEST(ParseBatchOptions, BadCommandLines) {
  struct Bad {
    Args args;
    std::string why;
  };
  // Some rows sit on a boundary: 2147483648 is one above the largest 32-bit value, and 1001 one
  // above the highest slot count. "nan" is refused as no number, while "inf" counts as one and
  // fails the range. 1e-50 is above 0 but smaller than any positive float, and gets the range
  // message too.
  const Bad cases[] = {
      {{}, "option --first is required"},
      {{"--rerank", "--last", "2"}, "option --first is required"},
      {{"--frist", "3"}, "unknown option \"--frist\""},
      {{"--first", "3", "-x"}, "unknown option \"-x\""},
      {{"--first=3"}, "unknown option \"--first=3\""},
      {{"--first", "3", "4"}, "unexpected argument \"4\""},
      {{"--first"}, "option --first needs a value"},
      {{"--first", "1", "--last"}, "option --last needs a value"},
      {{"--first", "1", "--operator"}, "option --operator needs a value"},
      {{"--first", "1", "-C"}, "option -C needs a value"},
      {{"--first", "1", "--first", "2"}, "option --first is given twice"},
      {{"--first", "1", "--rate", "0.3", "--rate", "0.3"},
       "option --rate is given twice"},
      {{"--first", "abc"}, "--first: \"abc\" is not a whole number of 32 bits"},
      {{"--first", ""}, "--first: \"\" is not a whole number of 32 bits"},
      {{"--first", "-"}, "--first: \"-\" is not a whole number of 32 bits"},
      {{"--first", "12abc"},
       "--first: \"12abc\" is not a whole number of 32 bits"},
      {{"--first", "2147483648"},
       "--first: \"2147483648\" is not a whole number of 32 bits"},
      {{"--first", "1", "--last", "1.5"},
       "--last: \"1.5\" is not a whole number of 32 bits"},
      {{"--first", "1", "--operator", ""}, "--operator: the name is empty"},
      {{"--first", "1", "-C", ""}, "-C: the folder name is empty"},
      {{"--first", "1", "--rate", "abc"}, "--rate: \"abc\" is not a number"},
      {{"--first", "1", "--rate", "0.3x"}, "--rate: \"0.3x\" is not a number"},
      {{"--first", "1", "--rate", " 0.3"}, "--rate: \" 0.3\" is not a number"},
      {{"--first", "1", "--rate", ""}, "--rate: \"\" is not a number"},
      {{"--first", "1", "--rate", "nan"}, "--rate: \"nan\" is not a number"},
      {{"--first", "1", "--rate", "0"},
       "--rate: \"0\" must be greater than 0 and at most 1"},
      {{"--first", "1", "--rate", "-0.1"},
       "--rate: \"-0.1\" must be greater than 0 and at most 1"},
      {{"--first", "1", "--rate", "1.01"},
       "--rate: \"1.01\" must be greater than 0 and at most 1"},
      {{"--first", "1", "--rate", "inf"},
       "--rate: \"inf\" must be greater than 0 and at most 1"},
      {{"--first", "1", "--rate", "1e-50"},
       "--rate: \"1e-50\" must be greater than 0 and at most 1"},
      {{"--first", "1", "--slots", "x"}, "--slots: \"x\" is not a whole number"},
      {{"--first", "1", "--slots", "0"},
       "--slots: \"0\" must lie between 1 and 1000"},
      {{"--first", "1", "--slots", "1001"},
       "--slots: \"1001\" must lie between 1 and 1000"},
      {{"--first", "1", "--slots", "-5"},
       "--slots: \"-5\" must lie between 1 and 1000"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    BatchOptions got;
    std::string why;
    // After a refusal just the message is checked; what got then holds is left open.
    EXPECT_FALSE(parse_batch_options(c.args, got, why));
    EXPECT_EQ(why, c.why);
  }
}

// The program's own output for the cases that never reach the pipeline.
TEST(BatchMain, HelpBadCommandLineAndBadFolder) {
  struct Run {
    Args args;
    int status;
    std::string out;
    std::string err;
  };
  // Follows the error for a bad command line, but not the one for a folder that cannot be entered.
  const std::string synopsis =
      "usage: tessela-batch [-C DIR] --first N [--last M] [--operator NAME]... "
      "[--rate TC] [--rerank] [--slots N]\n";
  // --help wins over the unknown option next to it and prints to stdout with status 0. The two
  // failures give status 2 and leave stdout empty.
  const Run runs[] = {
      {{"--help", "--bogus"}, 0, batch_usage(), ""},
      {{"--first", "1", "--slots", "0"}, 2, "",
       "tessela-batch: error: --slots: \"0\" must lie between 1 and 1000\n" +
           synopsis},
      {{"-C", "no such folder", "--first", "1"}, 2, "",
       "tessela-batch: error: cannot enter folder 'no such folder': No such "
       "file or directory\n"},
  };
  // The process works in this new, empty folder, so "no such folder" cannot exist there.
  test::TempDir dir;
  // The name prefixes the expected messages. It outlives this test, so it is set back to "tessela"
  // after the loop.
  set_program_name("tessela-batch");
  for (const Run& r : runs) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = batch_main(r.args);
    // Both captures end before the checks, so that failure reports are not swallowed by them.
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, r.status);
    EXPECT_EQ(out, r.out);
    EXPECT_EQ(err, r.err);
  }
  set_program_name("tessela");
  // rfind from position 0 can match at the very start only, so this says that the usage text
  // begins with the synopsis.
  EXPECT_EQ(batch_usage().rfind(synopsis, 0), 0u);
}

}  // namespace

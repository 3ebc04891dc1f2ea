/*
 * Checks how a command line becomes a BatchOptions, and what batch_main prints and returns for
 * runs that end before the pipeline. Good command lines start from the options the parser itself
 * leaves for a minimal line, change the fields in question and are compared field by field; bad
 * ones are compared by their exact message. Another test walks the option table and feeds each
 * entry back to the parser, so the table and the parser cannot drift apart unnoticed. The last one
 * calls batch_main in this process with string streams in place of stdout and stderr.
 */
#include "app/batch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <sstream>

#include "app/cli.h"
#include "test_util.h"

namespace {

using namespace tessela;

using Args = std::vector<std::string>;

BatchOptions defaults();

// Each case names just the fields that differ from the defaults. change is a plain function
// pointer, so the lambdas passed here cannot capture anything.
BatchOptions options_with(void (*change)(BatchOptions&)) {
  BatchOptions o = defaults();
  change(o);
  return o;
}

// EXPECT_ and not ASSERT_, so a single run reports every listed field that differs. A field is
// compared only if it has a line here, so one added to BatchOptions needs a line too.
void expect_same(const BatchOptions& got, const BatchOptions& want) {
  EXPECT_EQ(got.folder, want.folder);
  EXPECT_EQ(got.first, want.first);
  EXPECT_EQ(got.last, want.last);
  EXPECT_EQ(got.operators, want.operators);
  EXPECT_EQ(got.rate, want.rate);
  EXPECT_EQ(got.flag, want.flag);
  EXPECT_EQ(got.slots, want.slots);
  EXPECT_EQ(got.help, want.help);
  EXPECT_EQ(got.version, want.version);
  EXPECT_EQ(got.pipeline.output, want.pipeline.output);
  EXPECT_EQ(got.pipeline.fill_budget, want.pipeline.fill_budget);
  EXPECT_EQ(got.pipeline.explain, want.pipeline.explain);
  EXPECT_EQ(got.pipeline.graph, want.pipeline.graph);
  EXPECT_EQ(got.pipeline.jobs, want.pipeline.jobs);
  EXPECT_EQ(got.pipeline.max_input_bytes, want.pipeline.max_input_bytes);
  EXPECT_EQ(got.label, want.label);
}

// The options as the parser leaves them when nothing is given: as many jobs
// as the machine has cores.
BatchOptions defaults() {
  BatchOptions o;
  // A command line without --first is refused, so this is a minimal accepted one. The 0 ends up in
  // both first and last, which is why a case with another --first sets both. The macro must be
  // EXPECT_: ASSERT_ returns without a value and would not compile in a function that returns one.
  EXPECT_TRUE(parse_batch_options({"--first", "0"}, o).ok());
  return o;
}

TEST(ParseBatchOptions, GoodCommandLines) {
  struct Good {
    Args args;
    BatchOptions want;
  };
  const Good cases[] = {
      {{"--first", "3"}, options_with([](BatchOptions& o) {
         o.first = 3;
         // Without --last the range is the single cluster of --first.
         o.last = 3;
       })},
      {{"-C", "demo", "--first", "-2", "--last", "+40", "--operator", "Contexto", "--operator",
        "General", "--rate", "0.25", "--rerank", "--slots", "1000"},
       options_with([](BatchOptions& o) {
         o.folder = "demo";
         // A leading '-' or '+' belongs to the number: "-2" after --first is its value and is not
         // taken for an option.
         o.first = -2;
         o.last = 40;
         // --operator may be repeated, unlike --first or --rate, and the names keep the order of
         // the command line.
         o.operators = {"Contexto", "General"};
         o.rate = 0.25f;
         o.flag = 1;
         o.slots = 1000;
       })},
      // A range that runs backwards processes no cluster; it is allowed.
      {{"--last", "1", "--first", "2147483647", "--rate", "1", "--slots", "1"},
       options_with([](BatchOptions& o) {
         // 2147483647 is the largest 32-bit value; 1 is the upper bound of --rate and the lower
         // one of --slots. As --last comes first here, the case also shows that a later --first
         // does not overwrite the last already given.
         o.first = 2147483647;
         o.last = 1;
         o.rate = 1.0f;
         o.slots = 1;
       })},
      // Operator names are taken from UTF-8 into the corpus's code page.
      {{"--first", "1", "--operator",
        "Conte\xC3\xBA"
        "do",
        "--rate", "3e-1"},
       options_with([](BatchOptions& o) {
         // rate is not set although "3e-1" is given: the case relies on the default being equal to
         // 0.3 as the parser reads it.
         o.first = 1;
         o.last = 1;
         // The two UTF-8 bytes C3 BA become the single byte FA. The literal is split because a hex
         // escape takes in every hex digit that follows: the 'd' of "do" would become part of it.
         o.operators = {
             "Conte\xFA"
             "do"};
       })},
      {{"--first=7", "--last=9", "--operator=Contexto", "--rate=0.5", "--output=runs/a/",
        "--fill-budget", "--explain", "--graph", "--jobs=3", "--max-input=2K", "--label=Geral"},
       options_with([](BatchOptions& o) {
         o.first = 7;
         o.last = 9;
         o.operators = {"Contexto"};
         o.rate = 0.5f;
         // The slash at the end of "runs/a/" is dropped.
         o.pipeline.output = "runs/a";
         o.pipeline.fill_budget = true;
         o.pipeline.explain = true;
         o.pipeline.graph = true;
         o.pipeline.jobs = 3;
         // K stands for 1024, so 2K is 2 * 1024 = 2048; without a suffix, as in the next case, the
         // number is taken as bytes.
         o.pipeline.max_input_bytes = 2048;
         o.label = "Geral";
       })},
      {{"--first", "1", "--jobs", "1", "--max-input", "300"}, options_with([](BatchOptions& o) {
         o.first = 1;
         o.last = 1;
         o.pipeline.jobs = 1;
         o.pipeline.max_input_bytes = 300;
       })},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    BatchOptions got;
    Status s = parse_batch_options(c.args, got);
    // ASSERT_ ends the whole test at the first refused line, since comparing the fields after a
    // refusal would only add noise.
    ASSERT_TRUE(s.ok()) << s.message();
    expect_same(got, c.want);
  }
}

TEST(ParseBatchOptions, BadCommandLines) {
  struct Bad {
    Args args;
    std::string why;
  };
  // Some neighbours differ in a way that is easy to miss. 2147483648 is one past the 32-bit
  // maximum. "nan" is refused as not a number, but "inf" as out of range. 1e-50 is positive yet
  // smaller than any float above 0, and gets the range message. --rate given twice is refused even
  // with equal values. The tab in the label is shown as '?', so a message never carries the raw
  // control character.
  const Bad cases[] = {
      {{}, "option --first is required (or --all for every cluster)"},
      {{"--rerank", "--last", "2"}, "option --first is required (or --all for every cluster)"},
      {{"--frist", "3"}, "unknown option \"--frist\"; did you mean \"--first\"?"},
      {{"--first", "3", "--explian"}, "unknown option \"--explian\"; did you mean \"--explain\"?"},
      {{"--first", "3", "-x"}, "unknown option \"-x\""},
      {{"--first", "3", "--rerank=yes"}, "option --rerank takes no value"},
      {{"--first", "1", "--jobs", "0"}, "--jobs: \"0\" must be a whole number from 1 to 1024"},
      {{"--first", "1", "--max-input", "12Q"},
       "--max-input: \"12Q\" is not a size (a number of bytes, or one followed by K, M or G)"},
      {{"--first", "1", "--output", ""}, "--output: the folder name is empty"},
      {{"--first", "1", "--output", "r", "--label", ""}, "--label: the run name is empty"},
      {{"--first", "1", "--output", "r", "--label", "a\tb"},
       "--label: \"a?b\" holds a control character"},
      {{"--first", "1", "--label", "a"},
       "--label names the run in DIR/run.json: give --output DIR as well"},
      {{"--first", "3", "4"}, "unexpected argument \"4\""},
      {{"--first"}, "option --first needs a value"},
      {{"--first", "1", "--last"}, "option --last needs a value"},
      {{"--first", "1", "--operator"}, "option --operator needs a value"},
      {{"--first", "1", "-C"}, "option -C needs a value"},
      {{"--first", "1", "--first", "2"}, "option --first is given twice"},
      {{"--first", "1", "--rate", "0.3", "--rate", "0.3"}, "option --rate is given twice"},
      {{"--first", "abc"}, "--first: \"abc\" is not a whole number of 32 bits"},
      {{"--first", ""}, "--first: \"\" is not a whole number of 32 bits"},
      {{"--first", "-"}, "--first: \"-\" is not a whole number of 32 bits"},
      {{"--first", "12abc"}, "--first: \"12abc\" is not a whole number of 32 bits"},
      {{"--first", "2147483648"}, "--first: \"2147483648\" is not a whole number of 32 bits"},
      {{"--first", "1", "--last", "1.5"}, "--last: \"1.5\" is not a whole number of 32 bits"},
      {{"--first", "1", "--operator", ""}, "--operator: the name is empty"},
      {{"--first", "1", "-C", ""}, "-C: the folder name is empty"},
      {{"--first", "1", "--rate", "abc"}, "--rate: \"abc\" is not a number"},
      {{"--first", "1", "--rate", "0.3x"}, "--rate: \"0.3x\" is not a number"},
      {{"--first", "1", "--rate", " 0.3"}, "--rate: \" 0.3\" is not a number"},
      {{"--first", "1", "--rate", ""}, "--rate: \"\" is not a number"},
      {{"--first", "1", "--rate", "nan"}, "--rate: \"nan\" is not a number"},
      {{"--first", "1", "--rate", "0"}, "--rate: \"0\" must be greater than 0 and at most 1"},
      {{"--first", "1", "--rate", "-0.1"}, "--rate: \"-0.1\" must be greater than 0 and at most 1"},
      {{"--first", "1", "--rate", "1.01"}, "--rate: \"1.01\" must be greater than 0 and at most 1"},
      {{"--first", "1", "--rate", "inf"}, "--rate: \"inf\" must be greater than 0 and at most 1"},
      {{"--first", "1", "--rate", "1e-50"},
       "--rate: \"1e-50\" must be greater than 0 and at most 1"},
      {{"--first", "1", "--slots", "x"}, "--slots: \"x\" must be a whole number from 1 to 1000"},
      {{"--first", "1", "--slots", "0"}, "--slots: \"0\" must be a whole number from 1 to 1000"},
      {{"--first", "1", "--slots", "1001"},
       "--slots: \"1001\" must be a whole number from 1 to 1000"},
      {{"--first", "1", "--slots", "-5"}, "--slots: \"-5\" must be a whole number from 1 to 1000"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    BatchOptions got;
    EXPECT_EQ(parse_batch_options(c.args, got).message(), c.why);
  }
}

// Every option of the table is one the parser takes.
TEST(BatchUsage, EveryOptionItListsIsAccepted) {
  // Counted so that an empty or shortened table cannot pass by giving the loop nothing to check.
  int options = 0;
  for (const OptionDefinition& o : batch_table().options) {
    const std::string& name = o.name;
    const std::string& value = o.value_name;
    // Most options need --first beside them to make a complete line. It is taken out again for
    // --first itself, which would otherwise be given twice.
    std::vector<std::string> args = {"--first", "1"};
    // --demo and --experiment are commands of their own.
    if (name == "--first" || name == "--demo" || name == "--experiment") args.clear();
    // --label is refused unless --output is given too.
    if (name == "--label") args.insert(args.end(), {"--output", "x"});
    args.push_back(name);
    // An empty value_name marks a switch. Otherwise the placeholder picks a value the parser
    // accepts: 2, for instance, suits a cluster number as well as a count. An option with a new
    // placeholder gets "x", so it needs a branch here if "x" is not valid for it.
    if (!value.empty()) {
      args.push_back(value == "TC"                  ? "0.5"
                     : value == "SIZE"              ? "1M"
                     : value == "ENCODING"          ? "utf-8"
                     : value == "N" || value == "M" ? "2"
                                                    : "x");
    }
    SCOPED_TRACE(name);
    BatchOptions got;
    // The second parse is evaluated only when the first has failed, to print its message.
    EXPECT_TRUE(parse_batch_options(args, got).ok()) << parse_batch_options(args, got).message();
    ++options;
  }
  EXPECT_GE(options, 15);
}

// The program's own output for the cases that never reach the pipeline.
TEST(BatchMain, HelpBadCommandLineAndBadFolder) {
  struct Run {
    Args args;
    int status;
    std::string out;
    std::string err;
  };
  const std::string usage = help_text(batch_table());
  // The tessela:: is needed: inside its own initializer the variable synopsis already hides the
  // function of that name.
  const std::string synopsis = "tessela-batch: note: " + tessela::synopsis(batch_table()) + "\n";
  // An unknown option wins over --help, so the first case fails with status 2 and prints no usage.
  // A refused command line is followed by the synopsis as a note; a folder that cannot be entered
  // also gives 2, but without the note, as the line itself was well formed.
  const Run runs[] = {
      {{"--help", "--bogus"},
       2,
       "",
       "tessela-batch: error: unknown option \"--bogus\"\n" + synopsis},
      {{"--help"}, 0, usage, ""},
      {{"-h", "--first", "1"}, 0, usage, ""},
      {{"--version"}, 0, version_text("tessela-batch"), ""},
      {{"--first", "1", "--slots", "0"},
       2,
       "",
       "tessela-batch: error: --slots: \"0\" must be a whole number from 1 to 1000\n" + synopsis},
      {{"-C", "no such folder", "--first", "1"},
       2,
       "",
       "tessela-batch: error: cannot enter folder 'no such folder': " + test::reason(ENOENT) +
           "\n"},
  };
  test::TempDir dir;
  for (const Run& r : runs) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    std::ostringstream out, err;
    EXPECT_EQ(batch_main(r.args, out, err), r.status);
    EXPECT_EQ(out.str(), r.out);
    EXPECT_EQ(err.str(), r.err);
  }
  // rfind with position 0 can match only at the start, so this checks that the help begins with
  // the synopsis.
  EXPECT_EQ(usage.rfind(tessela::synopsis(batch_table()), 0), 0u);
  EXPECT_NE(usage.find("Examples:"), std::string::npos);
}

}  // namespace

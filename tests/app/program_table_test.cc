// A program's table made into its --help, and the tables of the programs
// themselves.
#include "app/program_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_table.h"
namespace {

using namespace tessela;

// Compares the whole help text at once, so spacing, wrapping and order all count. The usage line
// shows the listed values of --format as table|csv, while the option list shows its placeholder
// FORMAT.
TEST(HelpText, WritesEveryPartOfTheTable) {
  EXPECT_EQ(help_text(sample_table()),
            "usage: prog [-C DIR] --first N [--format table|csv]... -o FILE\n"
            "       prog --demo DIR\n"
            "\n"
            "Does one thing\n"
            "over two lines.\n"
            "\n"
            "Then another.\n"
            "\n"
            "  -C DIR             work in folder DIR; the\n"
            "                     paths are taken from there\n"
            "  --first N          the first\n"
            "  --format FORMAT    how\n"
            "  --demo DIR         copy the demo\n"
            "  -o, --output FILE  write FILE\n"
            "  -h, --help         print this text\n"
            "  --version          print the version\n"
            "\n"
            "Examples:\n"
            "  prog -C demo --first 1\n"
            "      the first cluster,\n"
            "      in the corpus\n"
            "  prog --first 2 \\\n"
            "      -o x.html\n"
            "      a page\n"
            "\n"
            "A note\n"
            "  with a line indented.\n"
            "\n"
            "Exit status: 0 when it worked,\n"
            "1 otherwise.\n");
  // The synopsis is the first form alone: no "--demo DIR" form and no newline at the end.
  EXPECT_EQ(synopsis(sample_table()),
            "usage: prog [-C DIR] --first N [--format table|csv]... -o FILE");
}

TEST(ExpandForm, RefusesWhatNamesNoOption) {
  const std::vector<OptionDefinition> options = sample_table().options;
  std::string out;
  EXPECT_EQ(expand_form(options, "[{--frist}]", out).message(),
            "\"[{--frist}]\" names no option \"--frist\"");
  // "--first" is a real option here, so only the missing brace can be what is refused.
  EXPECT_EQ(expand_form(options, "[{--first]", out).message(),
            "an unclosed \"{\" in \"[{--first]\"");
  // out has been through two refused calls by now; the exact match below shows that nothing of
  // them is left in it.
  ASSERT_TRUE(expand_form(options, "no option", out).ok());
  EXPECT_EQ(out, "no option");
}

TEST(CheckValue, RefusesAValueNotListed) {
  const OptionDefinition format = choice("--format", "FORMAT", {"table", "csv"}, "how");
  EXPECT_TRUE(check_value(format, "csv").ok());
  // The match is case-sensitive, and the message lists the values in the order they were declared.
  EXPECT_EQ(check_value(format, "CSV").message(), "--format: \"CSV\" is none of table, csv");
  // An option with no listed values takes any text, even where its placeholder is N.
  EXPECT_TRUE(check_value(option("--first", "N", ""), "anything").ok());
}

// Every program's table is whole: its forms name only its options, once
// each at most, and name each option; no two options share a name.
TEST(ProgramTables, EachFormNamesOnlyTheProgramsOptions) {
  const std::vector<ProgramTable> tables = program_tables();
  // Without a fixed count, an empty list would pass the loop below unchecked.
  ASSERT_EQ(tables.size(), 6u);
  for (const ProgramTable& t : tables) {
    SCOPED_TRACE(t.name);
    ASSERT_FALSE(t.forms.empty());
    std::string all;
    for (const std::string& form : t.forms) {
      std::string out;
      EXPECT_TRUE(expand_form(t.options, form, out).ok())
          << expand_form(t.options, form, out).message();
      // Keeps the form unexpanded, braces included, for the search below.
      all += form + " ";
    }
    for (const OptionDefinition& o : t.options) {
      // An option with an alias must stand in the forms by that alias. The closing brace keeps
      // "{--first}" from matching a longer name that begins the same way.
      EXPECT_NE(all.find("{" + (o.alias.empty() ? o.name : o.alias) + "}"), std::string::npos)
          << o.name << " is in no form";
      // Compares addresses, not contents: of two options sharing a name, the lookup can return
      // only one, so the other fails here.
      EXPECT_EQ(find_option(t.options, o.name), &o) << o.name << " is declared twice";
      for (const OptionDefinition& s : standard_options()) {
        EXPECT_NE(o.name, s.name);
      }
    }
    EXPECT_FALSE(t.examples.empty());
    EXPECT_FALSE(t.exit_status.empty());
  }
}

}  // namespace

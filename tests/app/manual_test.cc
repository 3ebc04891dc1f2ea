// The manual pages and completions made from each --help: the reading of a
// help text, and the pages of this build checked against the programs'
// --help as man shows them.
#include "app/manual.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

using namespace tessela;

const char kHelp[] =
    "usage: prog [-C DIR] --first N [--format table|csv]\n"
    "       prog --demo DIR\n"
    "\n"
    "Does one thing\n"
    "over two lines.\n"
    "\n"
    "Then another.\n"
    "\n"
    "  -C DIR           work in folder DIR; the\n"
    "                   paths are taken from there\n"
    "  -o, --output FILE  write FILE\n"
    "  --quiet          no progress line\n"
    "\n"
    "Examples:\n"
    "  prog -C demo --first 1\n"
    "      the first cluster,\n"
    "      in the corpus\n"
    "  prog --first 2 \\\n"
    "      -o x.html\n"
    "      a page\n"
    "\n"
    "Exit status: 0 when it worked,\n"
    "1 otherwise.\n";

TEST(ParseHelp, ReadsEveryPartOfAHelpText) {
  HelpText help;
  ASSERT_TRUE(parse_help(kHelp, help).ok());
  EXPECT_EQ(help.program, "prog");
  EXPECT_EQ(help.synopses,
            (std::vector<std::string>{"[-C DIR] --first N [--format table|csv]", "--demo DIR"}));
  EXPECT_EQ(help.description,
            (std::vector<std::string>{"Does one thing over two lines.", "Then another."}));
  ASSERT_EQ(help.options.size(), 3u);
  EXPECT_EQ(help.options[0].names, std::vector<std::string>{"-C"});
  EXPECT_EQ(help.options[0].value, "DIR");
  EXPECT_EQ(help.options[0].help, "work in folder DIR; the paths are taken from there");
  EXPECT_EQ(help.options[1].names, (std::vector<std::string>{"-o", "--output"}));
  EXPECT_EQ(help.options[1].value, "FILE");
  EXPECT_EQ(help.options[2].value, "");
  ASSERT_EQ(help.examples.size(), 2u);
  EXPECT_EQ(help.examples[0].command, "prog -C demo --first 1");
  EXPECT_EQ(help.examples[0].what, "the first cluster, in the corpus");
  EXPECT_EQ(help.examples[1].command, "prog --first 2 \\\n      -o x.html");
  EXPECT_EQ(help.examples[1].what, "a page");
  EXPECT_EQ(help.exit_status, "0 when it worked, 1 otherwise.");
  EXPECT_TRUE(help.notes.empty());
}

TEST(ParseHelp, RefusesWhatIsNoHelpText) {
  struct Case {
    const char* text;
    long line;
    const char* why;
  };
  const Case cases[] = {
      {"", 1, "no \"usage: \" line"},
      {"Usage: prog\n", 1, "no \"usage: \" line"},
      {"usage: prog\n\n  -x  ok\nnot an option\n", 4,
       "neither an option nor the rest of one: not an option"},
      {"usage: prog\n\n  -x A B  two values\n", 3, "an option with two values: -x A B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HelpText help;
    const Status s = parse_help(c.text, help);
    EXPECT_EQ(s.line(), c.line);
    EXPECT_EQ(s.what(), c.why);
  }
}

TEST(ManualPage, EscapesRoffAndMarksNamesUp) {
  HelpText help;
  ASSERT_TRUE(parse_help(kHelp, help).ok());
  const std::string page = manual_page(help, {"a program", "prog 1.0", {"other"}, "share/doc/x"});
  EXPECT_EQ(page.find(".TH PROG 1 \"\" \"prog 1.0\" \"Tessela\"\n"), page.find(".TH"));
  EXPECT_NE(page.find(".SH NAME\nprog \\- a program\n"), std::string::npos);
  EXPECT_NE(page.find("[\\fB\\-C\\fR \\fIDIR\\fR] \\fB\\-\\-first\\fR \\fIN\\fR"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(".TP\n\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fIFILE\\fR\nwrite FILE\n"),
            std::string::npos);
  // The command keeps its backslash and its line end, shown as written.
  EXPECT_NE(page.find("\\fBprog \\-\\-first 2 \\e\n      \\-o x.html\\fR"), std::string::npos);
  EXPECT_NE(page.find(".SH \"EXIT STATUS\"\n0 when it worked, 1 otherwise.\n"), std::string::npos);
  EXPECT_NE(page.find("\\fBother\\fR(1)"), std::string::npos);
}

// A help text it cannot read stops the generator at the line, as an editor
// reads it.
TEST(ManualPage, AHelpItCannotReadIsRefusedAtItsLine) {
  test::TempDir dir;
  test::write_file("prog",
                   "#!/bin/sh\n"
                   "if [ \"$1\" = --version ]; then echo 'prog 1'; exit 0; fi\n"
                   "printf 'usage: prog\\n\\n  -x A B  two values\\n'\n");
  ASSERT_EQ(test::run_shell("chmod +x prog", dir.path()).status, 0);
  const test::RunResult r = test::run_program(
      "tessela-manual", {"./prog", "--summary", "s", "--man", "p.1", "--completion", "c"}, "",
      dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tessela-manual: ./prog --help:3: error: an option with two values: -x A B\n");
}

// What man shows of each page of this build holds every option and every
// example of the program's --help, and man finds nothing wrong in it.
TEST(ManualPage, EachProgramsPageShowsItsHelp) {
  for (const std::string program :
       {"tessela", "tessela-batch", "tessela-eval", "tessela-check", "tessela-report"}) {
    SCOPED_TRACE(program);
    HelpText help;
    ASSERT_TRUE(parse_help(test::run_program(program, {"--help"}, "", ".").out, help).ok());
    const std::string page = std::string(TESSELA_BINARY_DIR) + "/share/man/man1/" + program + ".1";
    test::RunResult shown =
        test::run_shell("MANWIDTH=200 MANPAGER=cat man --warnings -l '" + page + "'", ".");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    for (const HelpOption& o : help.options) {
      std::string heading;
      for (const std::string& name : o.names) heading += (heading.empty() ? "" : ", ") + name;
      if (!o.value.empty()) heading += " " + o.value;
      EXPECT_NE(shown.out.find("\n       " + heading), std::string::npos) << heading;
    }
    for (const HelpExample& e : help.examples) {
      const std::string first_line = e.command.substr(0, e.command.find('\n'));
      EXPECT_NE(shown.out.find(first_line), std::string::npos) << first_line;
    }
    EXPECT_NE(shown.out.find("EXIT STATUS"), std::string::npos);
    // The completion is bash, and names each option.
    const std::string completion =
        std::string(TESSELA_BINARY_DIR) + "/share/bash-completion/completions/" + program;
    EXPECT_EQ(test::run_shell("bash -n '" + completion + "'", ".").status, 0);
    const std::string script = test::read_file(completion);
    for (const HelpOption& o : help.options) {
      EXPECT_NE(script.find(o.names.back()), std::string::npos) << o.names.back();
    }
  }
}

}  // namespace

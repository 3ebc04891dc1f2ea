#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace tessela;

// One form for every message, composed from the place and the text.
TEST(Diagnostics, PrintsEachMessageWithTheProgramItsPlaceAndItsKind) {
  std::ostringstream err;
  Diagnostics d("tessela-batch", err);
  d.warn({"corpus/Lumenar 3.0/C1/CST/Cluster1.xml", 3}, "relation refused");
  d.error("cannot create 'x'");
  d.note("paths are relative");
  // A place without a line names the file in the text.
  d.warn({"a.txt", 0}, "empty");
  EXPECT_EQ(err.str(),
            "tessela-batch: corpus/Lumenar 3.0/C1/CST/Cluster1.xml:3: warning: relation refused\n"
            "tessela-batch: error: cannot create 'x'\n"
            "tessela-batch: note: paths are relative\n"
            "tessela-batch: warning: 'a.txt': empty\n");
  EXPECT_EQ(d.warnings(), 2);
  EXPECT_EQ(d.errors(), 1);
  EXPECT_TRUE(d.messages().empty());
}

// A message is kept as it was given and escaped once, as it is printed: a
// name in UTF-8 as it is, a line break, a terminal's escape and a byte that
// is no UTF-8 written out, the same whether printed at once or replayed.
TEST(Diagnostics, KeepsUtf8UntilPrintedThenEscapesOnce) {
  const std::string name = "Sobe\xC3\xA7\xC3\xA3o\n\x1B[31m\xE7";
  const std::string shown = "Sobe\xC3\xA7\xC3\xA3o\\n\\x1B[31m\\xE7";
  Diagnostics collected;
  collected.warn({"a\tb.xml", 2}, "operator \"" + name + "\"");
  collected.note("operator \"" + name + "\"");
  ASSERT_EQ(collected.messages().size(), 2u);
  EXPECT_EQ(collected.messages()[0].file, "a\tb.xml");
  EXPECT_EQ(collected.messages()[0].text, "operator \"" + name + "\"");
  const std::string expected =
      "a\\tb.xml:2: warning: operator \"" + shown + "\"\nnote: operator \"" + shown + "\"\n";
  EXPECT_EQ(collected.text(), expected);
  std::ostringstream err;
  Diagnostics printing("tessela-batch", err);
  printing.replay(collected);
  printing.replay(collected);  // replayed again: escaped no further
  Diagnostics again;
  again.replay(collected);
  EXPECT_EQ(again.text(), expected);
  EXPECT_EQ(err.str(), "tessela-batch: a\\tb.xml:2: warning: operator \"" + shown +
                           "\"\ntessela-batch: note: operator \"" + shown + "\"\n" +
                           "tessela-batch: a\\tb.xml:2: warning: operator \"" + shown +
                           "\"\ntessela-batch: note: operator \"" + shown + "\"\n");
}

// A status is told at its file and line when it has both; its contexts stay
// in the text, the file it was placed by does not come twice.
TEST(Diagnostics, AStatusIsPlacedByItsFileAndLine) {
  struct Case {
    const char* name;
    Status status;
    const char* told;
  };
  const Case cases[] = {
      {"file and line",
       Status::ErrorAt(StatusCode::kMalformed, 12, "tag mismatch")
           .context("the operators")
           .in_file("operatorsv.xml")
           .context("cluster 3")
           .followed_by("nothing is written"),
       "operatorsv.xml:12: error: cluster 3: the operators: tag mismatch; nothing is written\n"},
      {"a file without a line",
       Status::Error(StatusCode::kCannotOpen, "No such file or directory")
           .context("cannot be read")
           .in_file("Debug1.txt"),
       "error: 'Debug1.txt': cannot be read: No such file or directory\n"},
      {"a line without a file", Status::ErrorAt(StatusCode::kMalformed, 4, "cut"),
       "error: line 4: cut\n"},
      {"neither", Status::Error("no memory"), "error: no memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diagnostics d;
    d.error(c.status);
    d.error(Status());  // an ok status says nothing
    EXPECT_EQ(d.text(), c.told);
    EXPECT_EQ(d.errors(), 1);
  }
}

// "Once" belongs to the object: two runs in one process (or one test run
// twice) each say it once; the same text at another place is another message.
TEST(Diagnostics, OnceIsPerObjectAndSurvivesReplay) {
  for (int run = 0; run < 2; ++run) {
    Diagnostics cluster1, cluster2;
    cluster1.warn_once({"op.xml", 4}, "bad rule");
    cluster1.warn_once({"op.xml", 4}, "bad rule");
    cluster1.warn_once({"op.xml", 9}, "bad rule");
    cluster2.warn("plain");
    cluster2.warn_once({"op.xml", 4}, "bad rule");
    std::ostringstream err;
    Diagnostics whole("p", err);
    whole.replay(cluster1);
    whole.replay(cluster2);
    EXPECT_EQ(err.str(),
              "p: op.xml:4: warning: bad rule\np: op.xml:9: warning: bad rule\n"
              "p: warning: plain\n");
    EXPECT_EQ(cluster1.text(), "op.xml:4: warning: bad rule\nop.xml:9: warning: bad rule\n");
  }
}

}  // namespace

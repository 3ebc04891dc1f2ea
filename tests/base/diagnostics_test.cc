#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace tessela;

TEST(Diagnostics, PrintsEachMessageWithTheProgramAndItsKind) {
  std::ostringstream err;
  Diagnostics d("tessela-batch", err);
  d.warn("'a.xml': line 3: relation refused");
  d.error("cannot create 'x'");
  d.note("paths are relative");
  EXPECT_EQ(err.str(),
            "tessela-batch: warning: 'a.xml': line 3: relation refused\n"
            "tessela-batch: error: cannot create 'x'\n"
            "tessela-batch: note: paths are relative\n");
  EXPECT_EQ(d.warnings(), 1);
  EXPECT_EQ(d.errors(), 1);
  EXPECT_TRUE(d.messages().empty());
}

// "Once" belongs to the object: two runs in one process (or one test run
// twice) each say it once.
TEST(Diagnostics, OnceIsPerObjectAndSurvivesReplay) {
  for (int run = 0; run < 2; ++run) {
    Diagnostics cluster1, cluster2;
    cluster1.warn_once("bad rule");
    cluster1.warn_once("bad rule");
    cluster2.warn("plain");
    cluster2.warn_once("bad rule");
    std::ostringstream err;
    Diagnostics whole("p", err);
    whole.replay(cluster1);
    whole.replay(cluster2);
    EXPECT_EQ(err.str(), "p: warning: bad rule\np: warning: plain\n");
    EXPECT_EQ(cluster1.text(), "warning: bad rule\n");
  }
}

}  // namespace

/*
 * Checks the exact bytes a progress line sends to a terminal. Each redraw starts with a carriage
 * return, and wiping overwrites the text with as many spaces before returning to the line's start.
 */
#include "base/progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/diagnostics.h"

namespace {

using namespace tessela;

TEST(ProgressLine, RewritesOneLineAndWipesItAtTheEnd) {
  std::ostringstream terminal;
  {
    // The inner scope ends the line's life, and its destructor does the wiping: 14 spaces for
    // "10/12 clusters".
    ProgressLine line(terminal);
    line.start(12, "clusters");
    for (int i = 0; i < 10; ++i) line.advance();
  }
  std::string expected = "\r0/12 clusters";
  for (int i = 1; i <= 10; ++i) expected += "\r" + std::to_string(i) + "/12 clusters";
  expected += "\r" + std::string(std::string("10/12 clusters").size(), ' ') + "\r";
  EXPECT_EQ(terminal.str(), expected);
}

TEST(ProgressLine, ANewStageWithAShorterLineWipesTheLongerOne) {
  std::ostringstream terminal;
  ProgressLine line(terminal);
  line.start(2, "clusters");
  line.advance();
  // Empties the buffer so that only what follows is compared.
  terminal.str("");
  line.start(2, "graphs");
  // "1/2 clusters" has 12 characters and "0/2 graphs" 10; without the wipe, the final "rs" would
  // stay on screen.
  EXPECT_EQ(terminal.str(), "\r" + std::string(12, ' ') + "\r\r0/2 graphs");
}

TEST(ProgressLine, NothingBeforeStartOrAfterFinish) {
  std::ostringstream terminal;
  ProgressLine line(terminal);
  line.advance();
  line.clear();
  line.redraw();
  line.start(1, "clusters");
  line.finish();
  terminal.str("");
  line.advance();
  line.redraw();
  line.clear();
  EXPECT_EQ(terminal.str(), "");
}

// A message starts at the beginning of an empty line and the progress comes
// back below it.
TEST(ProgressLine, DiagnosticsWipeItAroundEachMessage) {
  std::ostringstream terminal;
  ProgressLine line(terminal);
  Diagnostics diagnostics("tessela-batch", terminal);
  diagnostics.set_progress(&line);
  line.start(3, "clusters");
  line.advance();
  terminal.str("");
  diagnostics.warn("careful");
  EXPECT_EQ(terminal.str(),
            "\r" + std::string(12, ' ') + "\rtessela-batch: warning: careful\n\r1/3 clusters");
}

}  // namespace

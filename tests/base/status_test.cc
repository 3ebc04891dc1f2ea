#include "base/status.h"

#include <gtest/gtest.h>

namespace {

using namespace tessela;

TEST(Status, OkCarriesNothing) {
  Status s;
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.code(), StatusCode::kOk);
  EXPECT_EQ(s.message(), "");
  EXPECT_FALSE(s.line().has_value());
  // Context never makes a failure of an ok status.
  EXPECT_TRUE(s.context("x").in_file("f").ok());
  EXPECT_EQ(s.in_file("f").file(), "");
}

// The code, the line and the file stay data on the way up, whatever the
// message becomes.
TEST(Status, ThePlaceStaysDataAsTheMessageGrows) {
  const Status s = Status::ErrorAt(StatusCode::kMalformed, 12, "tag mismatch")
                       .in_file("C1.xml")
                       .context("cluster 1")
                       .in_file("outer.xml");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), StatusCode::kMalformed);
  EXPECT_EQ(s.line(), 12);
  EXPECT_EQ(s.file(), "C1.xml");  // the innermost file
  EXPECT_EQ(s.what(), "tag mismatch");
  EXPECT_EQ(s.message(), "'outer.xml': cluster 1: 'C1.xml': line 12: tag mismatch");
}

// Contexts given before and after the file keep their places around it,
// each part once; detail() is the message without the file and the line.
TEST(Status, EachPartKeepsItsPlaceInTheMessage) {
  const Status s = Status::ErrorAt(StatusCode::kMalformed, 3, "bad value")
                       .context("member \"x\"")
                       .in_file("run.json")
                       .context("run 2")
                       .followed_by("the run is skipped")
                       .remarked(" (written by an older version)");
  EXPECT_EQ(s.message(),
            "run 2: 'run.json': member \"x\": line 3: bad value; the run is skipped (written by "
            "an older version)");
  EXPECT_EQ(s.detail(),
            "run 2: member \"x\": bad value; the run is skipped (written by an older version)");
  EXPECT_EQ(s.what(), "bad value");
  EXPECT_EQ(s.file(), "run.json");
  EXPECT_EQ(s.line(), 3);
  EXPECT_TRUE(Status().remarked(" (x)").ok());
}

TEST(Status, AnErrorWithoutALineOrCode) {
  const Status s = Status::Error("no ranking in it").context("'f.txt'");
  EXPECT_EQ(s.code(), StatusCode::kFailed);
  EXPECT_FALSE(s.line().has_value());
  EXPECT_EQ(s.file(), "");
  EXPECT_EQ(s.what(), "no ranking in it");
  EXPECT_EQ(s.message(), "'f.txt': no ranking in it");
  EXPECT_EQ(Status::Error(StatusCode::kCannotOpen, "cannot open").code(), StatusCode::kCannotOpen);
}

}  // namespace

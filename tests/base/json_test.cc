/*
 * Checks the strict JSON reader and the quoting that writes strings it can read back. parse_json
 * fills a tree of JsonValue, with members for objects, items for arrays and text for strings and
 * numbers, and returns a Status that carries the place of a failure.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tessela;

TEST(Json, ReadsEveryKindOfValue) {
  JsonValue v;
  ASSERT_TRUE(
      parse_json(" {\"a\": [1, -0.25e+2, true, false, null],\n"
                 "  \"s\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e3\\ud83d\\ude00 S\xc3\xa3o\",\n"
                 "  \"o\": {}} ",
                 v)
          .ok());
  ASSERT_EQ(v.type, JsonValue::Type::kObject);
  ASSERT_EQ(v.members.size(), 3u);
  const JsonValue* a = v.find("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->items.size(), 5u);
  EXPECT_EQ(a->items[1].type, JsonValue::Type::kNumber);
  // A number keeps its spelling; the reader does not convert it, so no precision is lost here.
  EXPECT_EQ(a->items[1].text, "-0.25e+2");
  EXPECT_TRUE(a->items[2].boolean);
  EXPECT_EQ(a->items[3].type, JsonValue::Type::kBool);
  EXPECT_FALSE(a->items[3].boolean);
  EXPECT_EQ(a->items[4].type, JsonValue::Type::kNull);
  EXPECT_EQ(v.find("s")->text, "\"\\/\b\f\n\r\t\xc3\xa3\xf0\x9f\x98\x80 S\xc3\xa3o");
  EXPECT_EQ(v.find("o")->type, JsonValue::Type::kObject);
  EXPECT_EQ(v.find("missing"), nullptr);
  // Each value knows the line it starts on, for a reader's messages.
  EXPECT_EQ(v.line, 1);
  EXPECT_EQ(a->line, 1);
  EXPECT_EQ(v.find("s")->line, 2);
  EXPECT_EQ(v.find("o")->line, 3);
}

TEST(Json, RefusesWhatIsNotStrictJsonWithThePlace) {
  struct Case {
    std::string text;
    const char* message;
  };
  // Messages are fragments to be found in the full one. "01" fails after its first digit: 0 is a
  // whole value, so the 1 is text after it.
  const Case cases[] = {
      {"", "line 1: column 1: a value is missing"},
      {"{\"a\": 1,}", "a member name is missing"},
      {"[1, 2", "']' is missing"},
      {"{\"a\": 1 \"b\": 2}", "',' or '}' is missing"},
      {"{\"a\" 1}", "':' is missing"},
      {"{\"a\": 1, \"a\": 2}", "the member \"a\" is given twice"},
      {"01", "text after the value"},
      {"1.", "a digit is missing after '.'"},
      {"1e", "a digit is missing in the exponent"},
      {"+1", "not a value"},
      {"tru", "not a value"},
      {"\"abc", "the string is not closed"},
      {"\"a\tb\"", "a control character in a string"},
      {"\"\\x\"", "an unknown escape"},
      {"\"\\u12g4\"", "a bad \\u escape"},
      {"\"\\udc00\"", "a lone low surrogate"},
      {"\"\\ud800x\"", "a high surrogate without its low one"},
      {"\"S\xe3o\"", "bytes that are not UTF-8"},
      {"\"\xed\xa0\x80\"", "bytes that are not UTF-8"},
      {"[1]\n[2]", "line 2: column 1: text after the value"},
      {"// c\n1", "not a value"},
      {std::string(65, '[') + std::string(65, ']'), "more than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonValue v;
    Status s = parse_json(c.text, v);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
  }
  JsonValue v;
  // The deepest nesting allowed; the 65 brackets in the table above are one too many.
  EXPECT_TRUE(parse_json(std::string(64, '[') + std::string(64, ']'), v).ok());
  // The line is data, for a program to print FILE:LINE: in front.
  const Status s = parse_json("[1,\n 2,\n x]", v);
  EXPECT_EQ(s.code(), StatusCode::kMalformed);
  EXPECT_EQ(s.line(), 3);
  // what() leaves the line out, and columns count from 1: the x follows one space, hence column 2.
  EXPECT_EQ(s.what(), "column 2: not a value");
}

TEST(Json, QuotesWhatItWritesSoThatItReadsBack) {
  const std::string text = "a \"b\" \\ c\n\x01\x1f S\xc3\xa3o";
  EXPECT_EQ(json_quoted(text), "\"a \\\"b\\\" \\\\ c\\u000a\\u0001\\u001f S\xc3\xa3o\"");
  JsonValue v;
  ASSERT_TRUE(parse_json(json_quoted(text), v).ok());
  EXPECT_EQ(v.text, text);
}

}  // namespace

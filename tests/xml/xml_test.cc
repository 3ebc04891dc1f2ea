/*
 * Feeds small XML documents to the parsers behind read_xml and compares the events, status codes
 * and messages that come back. Where the bytes alone matter, read() writes them to a temporary
 * file and xml_events::record turns the parse into a list of strings. Tests that need extra files,
 * a special path or failing file operations call read_xml themselves with a handler made from a
 * Recorder. The fallback test parses nothing: it hands read_xml_with_fallback a lambda that
 * returns prepared statuses, and checks which pass is kept.
 */
#include "xml/xml.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files_util.h"
#include "support/libxml2_account.h"
#include "support/xml_recorder.h"
#include "test_util.h"

namespace {

using namespace tessela;

using xml_events::Recorder;
using Read = xml_events::Recorded;

// The return value is built before dir is destroyed, so the file still exists while it is parsed
// and the caller needs no folder of its own.
Read read(const std::string& bytes, XmlParser parser) {
  test::TempDir dir;
  test::write_file("f.xml", bytes);
  return xml_events::record("f.xml", parser);
}

using Events = std::vector<std::string>;

// Both parsers give the same events for a document without entities.
TEST(ReadXml, BothParsersGiveTheEventsInDocumentOrder) {
  struct Case {
    const char* name;
    std::string xml;
    Events events;
  };
  const Case cases[] = {
      {"attributes in document order, empty-element tags without an end",
       "<a>\n<R SDID=\"D1\" TYPE='Overlap'>\n<RELATION TYPE=\"x\"/>\n</R>\n</a>\n",
       {"<a>@1", "<R SDID=D1 TYPE=Overlap>@2", "<RELATION TYPE=x/>@3", "</R>@2", "</a>@1"}},
      {"a start tag over several lines has the line where it ends",
       "<a\n  b=\"1\"\n  c=\"2\">t</a>",
       {"<a b=1 c=2>@3", "'t'", "</a>@3"}},
      {"white-space-only text is passed over, other text is whole",
       "<a>  <b> SOME </b>\n\t<c>x y</c></a>",
       {"<a>@1", "<b>@1", "' SOME '", "</b>@1", "<c>@2", "'x y'", "</c>@2", "</a>@1"}},
      {"comments, CDATA and instructions end a text and are not texts",
       "<a>one<!-- c -->two<![CDATA[three]]>four<?pi x?>five</a>",
       {"<a>@1", "'one'", "'two'", "'four'", "'five'", "</a>@1"}},
      {"UTF-8 and character references",
       "<a v=\"S&#227;o\">Elabora&#231;&#227;o &amp; &lt;</a>",
       {"<a v=S\xc3\xa3o>@1", "'Elabora\xc3\xa7\xc3\xa3o & <'", "</a>@1"}},
      {"qualified names as written",
       "<x:a xmlns:x=\"u\" x:b=\"1\"><x:c/></x:a>",
       {"<x:a x:b=1>@1", "<x:c/>@1", "</x:a>@1"}},
      {"ISO-8859-1 is decoded",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xe3\"/>",
       {"<a v=\xc3\xa3/>@1"}},
  };
  for (const Case& c : cases) {
    for (XmlParser parser : {XmlParser::kStreaming, XmlParser::kReader}) {
      SCOPED_TRACE(std::string(c.name) +
                   (parser == XmlParser::kStreaming ? " (streaming)" : " (reader)"));
      Read r = read(c.xml, parser);
      // EXPECT rather than ASSERT, so a failure here still lets the other parser and the remaining
      // cases run.
      EXPECT_TRUE(r.status.ok()) << r.status.message();
      EXPECT_EQ(r.events, c.events);
    }
  }
}

TEST(ReadXml, InternalEntitiesAreExpandedInTextAndInAttributeValues) {
  Read r = read(
      "<!DOCTYPE a [<!ENTITY del \"SOME\"><!ENTITY two \"&del;&del;\">]>\n"
      "<a t=\"&del;\"><w>&del;</w><w>x&two;y</w></a>\n",
      XmlParser::kStreaming);
  ASSERT_TRUE(r.status.ok()) << r.status.message();
  EXPECT_EQ(r.events, (Events{"<a t=SOME>@2", "<w>@2", "'SOME'", "</w>@2", "<w>@2", "'xSOMESOMEy'",
                              "</w>@2", "</a>@2"}));
}

// The document may name files and default attributes; none of it is read.
TEST(ReadXml, ExternalEntitiesDtdsAndDefaultAttributesAreNeverRead) {
  test::TempDir dir;
  test::write_file("secret.txt", "SECRET");
  test::write_file("ext.dtd", "<!ATTLIST R TYPE CDATA \"Citation\">");
  test::write_file("f.xml",
                   "<!DOCTYPE a SYSTEM \"ext.dtd\" [\n<!ENTITY s SYSTEM \"secret.txt\">\n"
                   "<!ATTLIST R SDID CDATA \"D9\">\n]>\n<a>&s;<R/></a>\n");
  for (XmlParser parser : {XmlParser::kStreaming, XmlParser::kReader}) {
    Recorder r;
    ASSERT_TRUE(read_xml("f.xml", parser, handler_for(r)).ok());
    // The whole list is compared, so a leak of any kind shows: the entity would add a SECRET text
    // before R, and the attribute lists would give R a TYPE or an SDID.
    EXPECT_EQ(r.events, (Events{"<a>@5", "<R/>@5", "</a>@5"}));
  }
}

// Well-formed files with lesser errors are read, and the errors told.
TEST(ReadXml, LesserErrorsAreProblemsAndTheFileIsRead) {
  struct Case {
    const char* name;
    std::string xml;
    std::string problem;
  };
  // A problem is recorded among the events as "!", the message and "@line".
  const Case cases[] = {
      {"an undeclared namespace prefix", "<a>\n<meta:info/><b/></a>",
       "!Namespace prefix meta on info is not defined@2"},
      {"an entity left undeclared because of an external DTD",
       "<!DOCTYPE a SYSTEM \"x.dtd\">\n<a>\n&undeclared;<b/></a>",
       "!Entity 'undeclared' not defined@3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r = read(c.xml, XmlParser::kStreaming);
    EXPECT_TRUE(r.status.ok()) << r.status.message();
    EXPECT_NE(std::find(r.events.begin(), r.events.end(), c.problem), r.events.end())
        << testing::PrintToString(r.events);
    // The element after the error must be delivered too, on the same line as the problem. The line
    // is taken from the last character of the problem, "3" in the second case, so a new case must
    // keep its error on a line from 1 to 9.
    EXPECT_NE(std::find(r.events.begin(), r.events.end(),
                        "<b/>@" + c.problem.substr(c.problem.size() - 1)),
              r.events.end());
  }
}

// The reader's account of a damaged file is the one users have always seen;
// our own words where its words mislead.
TEST(ReadXml, FatalErrorsFailTheFileWithTheirLine) {
  struct Case {
    const char* name;
    std::string xml;
    std::string message;
  };
  const Case cases[] = {
      {"cut off inside an element", "<a>\n<R>\n",
       "line 2: the file ends before the end tag of \"R\""},
      {"empty", "", "line 1: Document is empty"},
      {"blank", "  \n\n", "line 3: Document is empty"},
      // libxml2's own words, as libxml2 alone gives them.
      {"mismatched tags", "<a>\n<b></c>\n</a>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = c.message;
    // An empty message means the expectation is taken from libxml2 at run time, so its wording may
    // differ between library versions.
    if (message.empty()) {
      const reference::Libxml2Account libxml2 = reference::libxml2_account(c.xml);
      ASSERT_NE(libxml2.line, 0);
      message = "line " + std::to_string(libxml2.line) + ": " + libxml2.message;
    }
    Read reader = read(c.xml, XmlParser::kReader);
    EXPECT_EQ(reader.status.message(), message);
    // The streaming parser has to fail as well, but its wording is not compared.
    EXPECT_FALSE(read(c.xml, XmlParser::kStreaming).status.ok());
  }
}

TEST(ReadXml, AFileThatCannotBeOpenedSaysWhy) {
  test::TempDir dir;
  Recorder r;
  Status missing = read_xml("missing.xml", XmlParser::kStreaming, handler_for(r));
  EXPECT_EQ(missing.code(), StatusCode::kCannotOpen);
  EXPECT_EQ(missing.message(), "cannot open: No such file or directory");
  // /dev/null exists and can be opened, but it is a device, so it is refused with the same code as
  // a file that is missing.
  for (XmlParser parser : {XmlParser::kStreaming, XmlParser::kReader}) {
    Status s = read_xml("/dev/null", parser, handler_for(r));
    EXPECT_EQ(s.code(), StatusCode::kCannotOpen);
    EXPECT_EQ(s.message(), "cannot open: not a regular file");
  }
}

// Every parser opens, looks at and reads the file through the file
// operations: a machine that fails any of them is that failure, said the
// same way by each.
TEST(ReadXml, EveryParserReadsThroughTheFileOperations) {
  struct Case {
    test::Op op;
    int error;
    StatusCode code;
    std::string message;
  };
  // A failing open and a failing stat share kCannotOpen; a failing read has its own code.
  const Case cases[] = {
      {test::Op::kOpen, EMFILE, StatusCode::kCannotOpen, "cannot open: " + test::reason(EMFILE)},
      {test::Op::kStat, EIO, StatusCode::kCannotOpen, "cannot open: " + test::reason(EIO)},
      {test::Op::kRead, EIO, StatusCode::kCannotRead, "cannot read: " + test::reason(EIO)},
  };
  test::TempDir dir;
  test::write_file("f.xml", "<a>\n<b x=\"1\"/>\n</a>\n");
  for (const Case& c : cases) {
    for (XmlParser parser : {XmlParser::kPlain, XmlParser::kStreaming, XmlParser::kReader}) {
      SCOPED_TRACE(c.message + ", parser " + std::to_string(static_cast<int>(parser)));
      Recorder r;
      XmlHandler handler = handler_for(r);
      handler.text = nullptr;  // the plain reader gathers none
      const FileOps files = test::faulty_files({{c.op, "f.xml", c.error}});
      Status s = read_xml("f.xml", parser, handler, files);
      EXPECT_EQ(s.code(), c.code);
      EXPECT_EQ(s.message(), c.message);
      // Even when the open succeeds and the read fails, no event may have reached the handler.
      EXPECT_TRUE(r.events.empty());
    }
  }
}

// A damaged file is a failure of its own code, with the line as data.
TEST(ReadXml, AFileThatIsNotWellFormedFailsAtItsLine) {
  for (XmlParser parser : {XmlParser::kStreaming, XmlParser::kReader}) {
    Status s = read("<a>\n<b></c>\n</a>", parser).status;
    EXPECT_EQ(s.code(), StatusCode::kMalformed);
    EXPECT_EQ(s.line(), 2);
    // message() is what() with the line put before it.
    EXPECT_EQ(s.message(), "line 2: " + s.what());
  }
}

// Which pass holds, for every pair of outcomes of the two passes.
TEST(ReadXmlWithFallback, ThePullReadersAccountHoldsWhenItExplainsTheFailure) {
  const Status ok;
  const Status cannot_open = Status::Error(StatusCode::kCannotOpen, "cannot open: gone");
  const Status cannot_read = Status::Error(StatusCode::kCannotRead, "cannot read: EIO");
  const Status streamed = Status::ErrorAt(StatusCode::kMalformed, 9, "streamed");
  const Status pulled = Status::ErrorAt(StatusCode::kMalformed, 7, "pulled");
  const Status unexplained = Status::ErrorAt(StatusCode::kUnexplained, 0, "malformed XML");
  struct Case {
    const char* name;
    const Status* streaming;
    const Status* reader;  // null: the pull reader must not run
    XmlParser kept;
    const Status* result;
  };
  // The second pass runs unless the first succeeded or could not open the file. Its result then
  // holds, except when it is ok or kUnexplained: neither accounts for the failure, so the
  // streaming status stays.
  const Case cases[] = {
      {"read whole", &ok, nullptr, XmlParser::kStreaming, &ok},
      {"not opened", &cannot_open, nullptr, XmlParser::kStreaming, &cannot_open},
      {"damaged, explained again", &streamed, &pulled, XmlParser::kReader, &pulled},
      {"damaged, unexplained again", &streamed, &unexplained, XmlParser::kStreaming, &streamed},
      {"damaged, then whole", &streamed, &ok, XmlParser::kStreaming, &streamed},
      {"unreadable part way", &cannot_read, &pulled, XmlParser::kReader, &pulled},
      {"gone before the second pass", &streamed, &cannot_open, XmlParser::kReader, &cannot_open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int reader_passes = 0;
    // Starts as kReader so that the cases expecting kStreaming prove the call sets it.
    XmlParser kept = XmlParser::kReader;
    Status s = read_xml_with_fallback(
        [&](XmlParser parser) {
          if (parser == XmlParser::kStreaming) return *c.streaming;
          ++reader_passes;
          // Reached without a reader status only if the second pass runs when it must not; the
          // count below reports that too.
          return c.reader ? *c.reader : Status::Error("the reader ran");
        },
        kept);
    EXPECT_EQ(reader_passes, c.reader ? 1 : 0);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(s.code(), c.result->code());
    EXPECT_EQ(s.message(), c.result->message());
  }
}

// The first four bytes of "\0<\0\0" name UCS-4 in the byte order 3412,
// which libxml2 cannot decode; it says so in the very first chunk, which
// must fail the file, not crash the reader (found by fuzzing).
TEST(ReadXml, AnEncodingLibxml2CannotDecodeFailsTheFile) {
  for (XmlParser parser : {XmlParser::kStreaming, XmlParser::kReader}) {
    SCOPED_TRACE(parser == XmlParser::kStreaming ? "streaming" : "reader");
    // The length is given because the bytes start with a NUL, where a plain C string would end and
    // leave an empty document.
    Read r = read(std::string("\0<\0\0", 4), parser);
    EXPECT_FALSE(r.status.ok());
    EXPECT_TRUE(r.events.empty());
  }
}

}  // namespace

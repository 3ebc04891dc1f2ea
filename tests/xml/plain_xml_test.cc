/*
 * Holds the plain XML reader to the streaming parser: where it accepts a file, both must give the
 * same events with the same lines, and where it does not, it must answer kUnsupported. A table of
 * small documents and one long file go through expect_read; the other tests vary how the bytes
 * arrive, whether the size is known, and whether the handler asks for texts. Texts are left out of
 * the comparisons, so every handler meant to succeed with the plain reader has its text callback
 * set to null.
 */
#include "xml/plain_xml.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/xml_recorder.h"
#include "test_util.h"

namespace {

using namespace tessela;

using xml_events::Recorder;
using Read = xml_events::Recorded;

Read read(const std::string& path, XmlParser parser) {
  return xml_events::record(path, parser, /*texts=*/false);
}

// Reads bytes with the plain reader and, when it reads them, expects the
// streaming parser's events, lines included.
void expect_read(const std::string& bytes, bool plain, const std::string& name) {
  SCOPED_TRACE(name);
  // Entered on construction, so the bare name f.xml below lies in a folder of this call's own.
  test::TempDir dir;
  test::write_file("f.xml", bytes);
  const Read p = read("f.xml", XmlParser::kPlain);
  if (!plain) {
    // Broken files must give this code too, not a parse error: the plain reader leaves the verdict
    // on them to the other parser.
    EXPECT_EQ(p.status.code(), StatusCode::kUnsupported) << p.status.message();
    return;
  }
  // A failed ASSERT leaves only this function, so the cases after it in the caller's table still
  // run.
  ASSERT_TRUE(p.status.ok()) << p.status.message();
  const Read s = read("f.xml", XmlParser::kStreaming);
  ASSERT_TRUE(s.status.ok()) << s.status.message();
  EXPECT_EQ(p.events, s.events);
  // Two empty lists would also compare equal.
  EXPECT_FALSE(p.events.empty());
}

const char kCorpusType[] =
    "<!DOCTYPE relations [\n"
    "<!ELEMENT annotation (R*)>\n"
    "<!ATTLIST annotation CLUSTER CDATA #IMPLIED>\n"
    "<!ELEMENT R (RELATION)>\n"
    "<!ATTLIST R\n  SDID CDATA #REQUIRED\n  SSENT CDATA #REQUIRED>\n"
    "<!ELEMENT RELATION EMPTY>\n"
    "]>\n";

// The form annotators write: a document type of another name than the
// root, attributes declared as enumerations and tokens, a fixed value, a
// letter beyond ASCII in a token, CR LF line ends.
const char kAnnotatorsType[] =
    "<!DOCTYPE Anotacoes [\r\n"
    "<!ELEMENT Relations ( R+ ) >\r\n\r\n"
    "<!ELEMENT R ( RELATION ) >\r\n"
    "<!ATTLIST R SDID ( D1_C1_A.txt.seg | D2_C1_B.txt.seg ) #REQUIRED >\r\n"
    "<!ATTLIST R SSENT NMTOKEN #REQUIRED >\r\n"
    "<!ATTLIST R TDID ( D1_C1_A.txt.seg | D2_C1_B.txt.seg ) #REQUIRED >\r\n"
    "<!ATTLIST R TSENT ( 1 | 2 | 12 ) #REQUIRED >\r\n\r\n"
    "<!ELEMENT RELATION EMPTY >\r\n"
    "<!ATTLIST RELATION JUDGE ( m\xc3\xa1rcia | B ) #REQUIRED >\r\n"
    "<!ATTLIST RELATION TYPE NMTOKEN #FIXED \"Overlap\" >\r\n"
    "\r\n] > \r\n\r\n";

TEST(PlainXml, ReadsThePlainFormAsLibxml2DoesAndLeavesTheRest) {
  struct Case {
    const char* name;
    std::string xml;
    // False for well-formed XML the plain reader does not take (a CDATA section, an entity
    // reference) as well as for broken XML (a second root, an empty file).
    bool plain;
  };
  const std::string relation =
      "<R SDID=\"D1_C1_A.txt.seg\" SSENT=\"1\">\n<RELATION TYPE=\"Overlap\" JUDGE=\"ana\"/>\n"
      "</R>\n";
  // In the case on normalized values, XML's rules drop outer spaces and join runs of them for each
  // type but CDATA: t="  1  22   333 " becomes "1 22 333", and s="   " becomes empty. The first
  // declaration of an attribute counts, so c of element a stays CDATA and keeps " p  q ", while c
  // of element b is a token and becomes "1 2". Undeclared attributes, u and the c of element c,
  // keep their spaces.
  const Case cases[] = {
      {"the corpus's own form",
       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + kCorpusType +
           "<annotation CLUSTER=\"C1\">\n<!-- C1 -->\n" + relation + relation + "</annotation>\n",
       true},
      {"no declaration, white space before the root", "\n  <a b='1'  c = \"2\" />", true},
      {"the declaration in small letters, standalone",
       "<?xml version='1.0' encoding='utf-8' standalone='yes' ?><a/>", true},
      {"CR LF line ends, a start tag over three lines, comments everywhere",
       "<!-- before -->\r\n<a\r\n  b=\"1\"\r\n  >\r\n<!-- in\r\n it -->\r\n<c/>\r\n</a>\r\n"
       "<!-- after -->\r\n",
       true},
      {"UTF-8 of two, three and four bytes in values and texts",
       "<a v=\"Elabora\xc3\xa7\xc3\xa3o \xe2\x82\xac \xf0\x9f\x98\x80\">"
       "S\xc3\xa3o Paulo > Rio</a>",
       true},
      {"texts and white space between the tags", "<a>\n one <b>two</b> three\n</a>", true},
      {"declarations of content that change nothing",
       "<!DOCTYPE a [<!ELEMENT a (#PCDATA|b)*><!ELEMENT b (c,d?)+><!ELEMENT c (#PCDATA)>"
       "<!ELEMENT d ANY><!-- c --><!ATTLIST b x CDATA #IMPLIED y CDATA #REQUIRED>]><a/>",
       true},
      {"a document type without a subset", "<!DOCTYPE a><a/>", true},
      {"the annotators' form: enumerations, tokens, a fixed value, tabs, another root",
       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + kAnnotatorsType +
           "<Relations>\r\n\t<R SDID=\"D1_C1_A.txt.seg\" SSENT=\"1\" TDID=\"D2_C1_B.txt.seg\" "
           "TSENT=\"12\">\r\n\t\t<RELATION TYPE=\"Follow-up\" JUDGE=\"m\xc3\xa1rcia\"/>\r\n"
           "\t</R>\r\n</Relations>\r\n",
       true},
      {"every attribute type and default",
       "<!DOCTYPE a [<!ATTLIST a i ID #IMPLIED r IDREF #IMPLIED "
       "rs IDREFS #IMPLIED e ENTITY #IMPLIED es ENTITIES #IMPLIED t NMTOKEN \"x\" "
       "ts NMTOKENS #FIXED 'x  y' n NOTATION (n) #IMPLIED v (x|y|z:w|\xc3\xa9\xc2\xb7) 'y' "
       "c CDATA #FIXED \"a > 'b'\">]><a i=\"k\" r=\"k\" t=\"z\"/>",
       true},
      {"a '<' in a default value", "<!DOCTYPE a [<!ATTLIST a b CDATA \"<\">]><a/>", false},
      {"values of attributes declared with tokens, normalized",
       "<!DOCTYPE a [<!ATTLIST a t NMTOKENS #IMPLIED e (x|y) #IMPLIED c CDATA #IMPLIED "
       "s NMTOKEN #IMPLIED>\n<!ATTLIST a c NMTOKEN #IMPLIED t CDATA #IMPLIED>\n"
       "<!ATTLIST b c NMTOKEN #IMPLIED>]>\n"
       "<a t=\"  1  22   333 \" e=\" x\" c=\" p  q \" s=\"   \" u=\" v \"><b c=\" 1  2 \"/>"
       "<c c=\" 1 \"/></a>",
       true},
      {"a token given twice in an enumeration",
       "<!DOCTYPE a [<!ATTLIST a e (x|y|x) #IMPLIED>]><a/>", false},
      {"a reference in a default value", "<!DOCTYPE a [<!ATTLIST a b CDATA \"&#60;\">]><a/>",
       false},
      {"a declared namespace", "<!DOCTYPE a [<!ATTLIST a xmlns CDATA #FIXED \"u\">]><a/>", false},
      {"a type of another name", "<!DOCTYPE a [<!ATTLIST a b CDATAX #IMPLIED>]><a/>", false},
      {"#FIXED without its value", "<!DOCTYPE a [<!ATTLIST a b CDATA #FIXED>]><a/>", false},
      {"an enumeration without its bars", "<!DOCTYPE a [<!ATTLIST a b (x y) #IMPLIED>]><a/>",
       false},
      {"an empty enumeration", "<!DOCTYPE a [<!ATTLIST a b () #IMPLIED>]><a/>", false},
      {"a token of a character that names do not hold",
       "<!DOCTYPE a [<!ATTLIST a b (x\xc3\x97) #IMPLIED>]><a/>", false},

      {"an entity reference in a value", "<a b=\"x &amp; y\"/>", false},
      {"a character reference in a text", "<a>&#60;</a>", false},
      {"a CDATA section", "<a><![CDATA[x]]></a>", false},
      {"]]> in a text", "<a>x]]>y</a>", false},
      {"a processing instruction", "<a><?pi x?></a>", false},
      {"a declared entity", "<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", false},
      {"a nested content group", "<!DOCTYPE a [<!ELEMENT a ((b|c),d)>]><a/>", false},
      {"an external DTD", "<!DOCTYPE a SYSTEM \"a.dtd\"><a/>", false},
      {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", false},
      {"version 1.1", "<?xml version=\"1.1\"?><a/>", false},
      {"a byte order mark", "\xef\xbb\xbf<a/>", false},
      {"a namespace prefix", "<x:a xmlns:x=\"u\"/>", false},
      {"a default namespace", "<a xmlns=\"u\"/>", false},
      {"a name beyond ASCII", "<a\xc3\xa7/>", false},
      {"a lone CR", "<a>\r</a>", false},
      {"a tab in a value, which libxml2 turns into a space", "<a b=\"x\ty\"/>", false},
      {"bytes that are not UTF-8", "<a b=\"\xc3\x28\"/>", false},
      {"U+FFFE", "<a>\xef\xbf\xbe</a>", false},
      {"a surrogate", "<a>\xed\xa0\x80</a>", false},
      {"a control character", "<a>\x01</a>", false},
      {"a repeated attribute", "<a b=\"1\" b=\"2\"/>", false},
      {"attributes without a space between", "<a b=\"1\"c=\"2\"/>", false},
      {"an end tag that does not match", "<a><b></a></b>", false},
      {"a file cut inside its root", "<a><b/>", false},
      {"a comment never closed after the root", "<a/><!-- x", false},
      {"-- within a comment", "<a><!-- x -- y --></a>", false},
      {"text after the root", "<a/>x", false},
      {"a second root", "<a/><b/>", false},
      {"an empty file", "", false},
  };
  for (const Case& c : cases) expect_read(c.xml, c.plain, c.name);
}

// Reads that give fewer bytes than asked, down to one at a time: every
// construct is cut at every offset, the declaration and the document type
// among them.
TEST(PlainXml, ShortReadsGiveTheSameEvents) {
  // Holds near misses that a cut could turn into errors: single hyphens inside a comment, "]] >"
  // in a text, a double quote within single quotes, and a space before the '>' of an end tag.
  const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") +
                          kCorpusType +
                          "<annotation CLUSTER=\"C1\">\r\n<!-- a - b -->\r\n"
                          "<R SDID=\"D1_\xc3\xa1.txt\"\r\n SSENT=\"1\">\r\n"
                          "<RELATION TYPE=\"Elabora\xc3\xa7\xc3\xa3o\" JUDGE=\'x\"y\'/>\r\n"
                          "</R >text \xe2\x82\xac ]] > done\r\n</annotation>\r\n";
  test::TempDir dir;
  test::write_file("f.xml", xml);
  const Read streaming = read("f.xml", XmlParser::kStreaming);
  ASSERT_TRUE(streaming.status.ok()) << streaming.status.message();
  // With 1, every CR LF pair and every character beyond ASCII is split between reads; the larger
  // sizes move the cuts and leave pieces of several bytes on either side of them.
  for (size_t most : {1, 2, 3, 5, 7, 64}) {
    SCOPED_TRACE(most);
    // No size is passed here, so the reader is given kSizeUnknown.
    const Read pieces = xml_events::record_plain_in_reads_of("f.xml", most);
    ASSERT_TRUE(pieces.status.ok()) << pieces.status.message();
    EXPECT_EQ(pieces.events, streaming.events);
    // Knowing the size, a short read before it is not taken for the end.
    const Read measured = xml_events::record_plain_in_reads_of("f.xml", most, xml.size());
    ASSERT_TRUE(measured.status.ok()) << measured.status.message();
    EXPECT_EQ(measured.events, streaming.events);
  }
}

// The file's size, measured as it is opened, spares the read that would
// only find its end; a file that grew since is read on to its new end.
TEST(PlainXml, ReadsAFileOfKnownSizeWithoutAReadToFindItsEnd) {
  const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") +
                          kCorpusType + "<annotation>\r\n<R SDID=\"D1.txt\"/>\r\n</annotation>\r\n";
  test::TempDir dir;
  test::write_file("f.xml", xml);
  int reads = 0;
  FileOps files = system_files();
  // Counts each call and passes it on unchanged, so reads is the number of requests the reader
  // itself makes.
  files.read = [&reads](int fd, void* buffer, size_t size) {
    ++reads;
    return ::read(fd, buffer, size);
  };
  Recorder r;
  XmlHandler handler = handler_for(r);
  handler.text = nullptr;
  ASSERT_TRUE(read_xml("f.xml", XmlParser::kPlain, handler, files).ok());
  // One read takes in the whole small file; a second could only have returned 0.
  EXPECT_EQ(reads, 1);
  // This call does not go through the counting files, and its events come from the other parser.
  EXPECT_EQ(r.events, read("f.xml", XmlParser::kStreaming).events);
  // Measured before the last line was written: the end is found by reading.
  const std::string head = xml.substr(0, xml.size() - 16);
  // The last line is 15 bytes, 13 for the tag and 2 for CR LF. Leaving off 16 makes the stated
  // size end between the CR and the LF of the line before, so the reader must go on past it in the
  // middle of a pair. SIZE_MAX puts no cap on a read.
  const Read grown = xml_events::record_plain_in_reads_of("f.xml", SIZE_MAX, head.size());
  ASSERT_TRUE(grown.status.ok()) << grown.status.message();
  EXPECT_EQ(grown.events, r.events);
}

TEST(PlainXml, AHandlerThatWantsTextsIsLeftToLibxml2) {
  test::TempDir dir;
  test::write_file("f.xml", "<a>x</a>");
  Recorder r;
  // Here handler_for(r) keeps its text callback. The refusal must come before any event is sent,
  // so that the same handler can be given to another parser without receiving an event twice.
  EXPECT_EQ(read_xml("f.xml", XmlParser::kPlain, handler_for(r)).code(), StatusCode::kUnsupported);
  EXPECT_TRUE(r.events.empty());
}

// Constructs cut by the reads of 64 KiB at every offset, a tag larger than
// a read, and CR LF pairs split between two reads.
TEST(PlainXml, ConstructsAcrossReadsGiveTheSameEvents) {
  std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + kCorpusType +
                    "<annotation>\r\n";
  for (int i = 0; xml.size() < 400000; ++i) {
    // The remainders by 5 and 13 vary the spaces and the comment's length, so that the constructs
    // drift against the edges of the reads, and every third tag is broken by a CR LF. '-' + 1 is
    // the character '.', since "--" may not stand inside a comment; when i % 13 is 0 the comment
    // holds only its two spaces.
    xml += "<R SDID=\"D" + std::to_string(i % 7) + "_\xc3\xa1.txt\" SSENT=\"" + std::to_string(i) +
           "\"" + std::string(static_cast<size_t>(i % 5), ' ') + (i % 3 == 0 ? "\r\n   " : " ") +
           "TSENT=\"" + std::to_string(i * 7) + "\">\r\n" + "<!-- " +
           std::string(static_cast<size_t>(i % 13), '-' + 1) + " -->" +
           "<RELATION TYPE=\"Elabora\xc3\xa7\xc3\xa3o\"/>\r\n</R>\r\n";
    // A value of 200000 bytes is longer than three reads of 65536 (196608), so this one tag cannot
    // fit in a single read. It goes in while the file is still far below 400000 bytes, and
    // ordinary elements follow it.
    if (i == 700) xml += "<R SDID=\"" + std::string(200000, 'x') + "\"/>\r\n";
  }
  xml += "</annotation>\r\n";
  expect_read(xml, true, "a long file");
}

}  // namespace

// The plain reader against libxml2's streaming parser: whatever the bytes
// (and however few of them each read gives), the plain reader either
// leaves the file to libxml2 (kUnsupported) or gives exactly the events
// the streaming parser gives for it, lines included, and then the
// streaming parser must find the file well-formed too. It never gives a
// different result. Each input is read as it is and, unless it has a
// declaration or document type of its own, after one in the annotators'
// form.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "support/xml_recorder.h"
#include "xml/xml.h"

using namespace tessela;
using xml_events::Recorded;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_folder();
  init_xml();
  return 0;
}

namespace {

// The form annotators write, put before an input that has no declaration
// or document type of its own, so that any body meets attributes declared
// as enumerations and tokens, whose values are normalized, and others as
// CDATA, whose are not.
constexpr std::string_view kAnnotatorsProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!DOCTYPE Anotacoes [\r\n"
    "<!ELEMENT a ( R+ ) >\r\n"
    "<!ATTLIST R SDID ( D1 | D2 ) #REQUIRED >\r\n"
    "<!ATTLIST R SSENT NMTOKEN #REQUIRED >\r\n"
    "<!ATTLIST R b NMTOKENS #IMPLIED c CDATA #IMPLIED >\r\n"
    "<!ATTLIST a b ( x | y ) 'x' c ID #IMPLIED >\r\n"
    "<!ATTLIST R c NMTOKEN #REQUIRED >\r\n"
    "<!ATTLIST RELATION JUDGE NMTOKEN #FIXED \"d\" TYPE CDATA #REQUIRED >\r\n"
    "] > \r\n";

void check_against_streaming(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::private_path("input.xml");
  fuzz::put_file(path, data, size);
  const Recorded plain = xml_events::record(path, XmlParser::kPlain, /*texts=*/false);
  // Reads cut short anywhere change nothing.
  const Recorded pieces = xml_events::record_plain_in_reads_of(path, 1 + size % 61);
  fuzz::check(pieces.status.code() == plain.status.code() && pieces.events == plain.events,
              "reads of a few bytes give what whole reads give");
  if (plain.status.code() == StatusCode::kUnsupported) return;
  fuzz::check(plain.status.ok(), "the plain reader succeeds or leaves the file to libxml2");
  const Recorded streaming = xml_events::record(path, XmlParser::kStreaming, /*texts=*/false);
  if (!streaming.status.ok()) {
    // The streaming parser may fail on a part's end alone (see
    // well_formed_as_a_whole); the file is then held to the whole parse.
    std::fprintf(stderr, "streaming: %s\n", streaming.status.message().c_str());
    fuzz::check(fuzz::well_formed_as_a_whole(data, size),
                "a file the plain reader reads is well-formed");
    return;
  }
  if (plain.events != streaming.events)
    fuzz::print_first_difference("plain", plain.events, "streaming", streaming.events);
  fuzz::check(plain.events == streaming.events, "the same events, lines included");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_against_streaming(data, size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.starts_with("<?") || bytes.find("<!DOCTYPE") != std::string_view::npos) return 0;
  std::string prefixed(kAnnotatorsProlog);
  prefixed += bytes;
  check_against_streaming(reinterpret_cast<const uint8_t*>(prefixed.data()), prefixed.size());
  return 0;
}

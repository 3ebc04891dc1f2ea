// The plain reader against libxml2's streaming parser: whatever the bytes
// (and however few of them each read gives), the plain reader either
// leaves the file to libxml2 (kUnsupported) or gives exactly the events
// the streaming parser gives for it, lines included, and then the
// streaming parser must find the file well-formed too. It never gives a
// different result.
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/xml.h"
#include "fuzz_util.h"
#include "support/xml_recorder.h"

using namespace tessela;
using xml_events::Recorded;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_folder();
  init_xml();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::private_path("input.xml");
  fuzz::put_file(path, data, size);
  const Recorded plain = xml_events::record(path, XmlParser::kPlain, /*texts=*/false);
  // Reads cut short anywhere change nothing.
  const Recorded pieces = xml_events::record_plain_in_reads_of(path, 1 + size % 61);
  fuzz::check(pieces.status.code() == plain.status.code() && pieces.events == plain.events,
              "reads of a few bytes give what whole reads give");
  if (plain.status.code() == StatusCode::kUnsupported) return 0;
  fuzz::check(plain.status.ok(), "the plain reader succeeds or leaves the file to libxml2");
  const Recorded streaming = xml_events::record(path, XmlParser::kStreaming, /*texts=*/false);
  if (!streaming.status.ok()) {
    // The streaming parser may fail on a part's end alone (see
    // well_formed_as_a_whole); the file is then held to the whole parse.
    std::fprintf(stderr, "streaming: %s\n", streaming.status.message().c_str());
    fuzz::check(fuzz::well_formed_as_a_whole(data, size),
                "a file the plain reader reads is well-formed");
    return 0;
  }
  if (plain.events != streaming.events)
    fuzz::print_first_difference("plain", plain.events, "streaming", streaming.events);
  fuzz::check(plain.events == streaming.events, "the same events, lines included");
  return 0;
}

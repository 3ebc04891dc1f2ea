// The plain reader against libxml2's streaming parser: whatever the bytes
// (and however few of them each read gives), the plain reader either
// leaves the file to libxml2 (kUnsupported) or gives exactly the events
// the streaming parser gives for it, lines included, and then the
// streaming parser must find the file well-formed too. It never gives a
// different result.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/plain_xml.h"
#include "base/xml.h"
#include "fuzz_util.h"

namespace tessela {
namespace {

// Each event as one string with its line, in order.
class Recorder {
 public:
  void on_start(std::string_view name, std::span<const XmlAttribute> attributes, long line,
                bool empty) {
    std::string e = std::to_string(line) + " start " + std::string(name);
    for (const XmlAttribute& a : attributes) {
      e += " [" + std::string(a.name) + "=" + std::string(a.value) + "]";
      if (a.cut) e += " (cut)";
    }
    if (empty) e += " (empty)";
    events.push_back(std::move(e));
  }
  void on_end(std::string_view name, long line) {
    events.push_back(std::to_string(line) + " end " + std::string(name));
  }
  void on_text(std::string_view, long) {}
  void on_problem(long line, std::string_view message) {
    events.push_back(std::to_string(line) + " problem " + std::string(message));
  }

  std::vector<std::string> events;
};

struct Reading {
  Status status;
  std::vector<std::string> events;
};

// The plain reader with reads of at most `most` bytes at a time.
Reading read_plainly_in_pieces(const std::string& path, size_t most) {
  Recorder recorder;
  XmlHandler handler = handler_for(recorder);
  handler.text = nullptr;
  FileOps files = system_files();
  files.read = [most](int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, std::min(size, most));
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Status s = fd < 0 ? Status::Error("cannot open") : read_plain_xml(fd, handler, files);
  if (fd >= 0) ::close(fd);
  return {s, std::move(recorder.events)};
}

Reading read_with(const std::string& path, XmlParser parser) {
  Recorder recorder;
  XmlHandler handler = handler_for(recorder);
  handler.text = nullptr;  // the plain reader gathers no text
  Status s = read_xml(path, parser, handler);
  return {s, std::move(recorder.events)};
}

}  // namespace
}  // namespace tessela

using namespace tessela;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_folder();
  init_xml();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::private_path("input.xml");
  fuzz::put_file(path, data, size);
  const Reading plain = read_with(path, XmlParser::kPlain);
  // Reads cut short anywhere change nothing.
  const Reading pieces = read_plainly_in_pieces(path, 1 + size % 61);
  fuzz::check(pieces.status.code() == plain.status.code() && pieces.events == plain.events,
              "reads of a few bytes give what whole reads give");
  if (plain.status.code() == StatusCode::kUnsupported) return 0;
  fuzz::check(plain.status.ok(), "the plain reader succeeds or leaves the file to libxml2");
  const Reading streaming = read_with(path, XmlParser::kStreaming);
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

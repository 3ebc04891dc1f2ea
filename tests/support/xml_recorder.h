// What the XML readers' tests and fuzz targets record of a file's events,
// and the readings they compare.
#ifndef TESSELA_TESTS_SUPPORT_XML_RECORDER_H_
#define TESSELA_TESTS_SUPPORT_XML_RECORDER_H_

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "files/files.h"
#include "xml/plain_xml.h"
#include "xml/xml.h"

namespace tessela::xml_events {

// The events of a file as one line each: "<R a=1 b=2>", "</R>", "'text'",
// "!problem", with the line after '@'; a value the parser cut short is
// marked " (cut)".
class Recorder {
 public:
  void on_start(std::string_view name, std::span<const XmlAttribute> attributes, long line,
                bool empty) {
    std::string e = "<" + std::string(name);
    for (const XmlAttribute& a : attributes) {
      e += " " + std::string(a.name) + "=" + std::string(a.value);
      if (a.cut) e += " (cut)";
    }
    events.push_back(e + (empty ? "/>" : ">") + "@" + std::to_string(line));
  }
  void on_end(std::string_view name, long line) {
    events.push_back("</" + std::string(name) + ">@" + std::to_string(line));
  }
  void on_text(std::string_view text, long) { events.push_back("'" + std::string(text) + "'"); }
  void on_problem(long line, std::string_view message) {
    events.push_back("!" + std::string(message) + "@" + std::to_string(line));
  }
  std::vector<std::string> events;
};

// A file read by one parser: its status and its events.
struct Recorded {
  Status status;
  std::vector<std::string> events;
};

// Reads the file at path with parser, its texts left out when texts is
// false (the plain reader gathers none, and refuses a handler that asks).
inline Recorded record(const std::string& path, XmlParser parser, bool texts = true) {
  Recorder r;
  XmlHandler handler = handler_for(r);
  if (!texts) handler.text = nullptr;
  Status s = read_xml(path, parser, handler);
  return {s, std::move(r.events)};
}

// Reads the file at path with the plain reader, through reads that give at
// most `most` bytes each; measured as read_plain_xml takes it.
inline Recorded record_plain_in_reads_of(const std::string& path, size_t most,
                                         uint64_t measured = kSizeUnknown) {
  FileOps files = system_files();
  files.read = [most](int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, std::min(size, most));
  };
  Recorder r;
  XmlHandler handler = handler_for(r);
  handler.text = nullptr;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {Status::Error("cannot open " + path), {}};
  Status s = read_plain_xml(fd, handler, files, measured);
  ::close(fd);
  return {s, std::move(r.events)};
}

}  // namespace tessela::xml_events

#endif  // TESSELA_TESTS_SUPPORT_XML_RECORDER_H_

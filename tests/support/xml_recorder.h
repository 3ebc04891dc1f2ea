// What the XML readers' tests record of a file's events.
#ifndef TESSELA_TESTS_SUPPORT_XML_RECORDER_H_
#define TESSELA_TESTS_SUPPORT_XML_RECORDER_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/xml.h"

namespace tessela::xml_events {

// The events of a file as one line each: "<R a=1 b=2>", "</R>", "'text'",
// "!problem", with the line after '@'.
class Recorder {
 public:
  void on_start(std::string_view name, std::span<const XmlAttribute> attributes, long line,
                bool empty) {
    std::string e = "<" + std::string(name);
    for (const XmlAttribute& a : attributes) {
      e += " " + std::string(a.name) + "=" + std::string(a.value);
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

}  // namespace tessela::xml_events

#endif  // TESSELA_TESTS_SUPPORT_XML_RECORDER_H_

/*
 * Builds each message as program name, kind and text and sends it to stderr through say, with the
 * name and the set of messages already given held in function-local statics.
 */
#include "corpus/diagnostics.h"

#include <iostream>
#include <set>

namespace {

std::string& program_name() {
  static std::string name = "tessela";
  return name;
}

void say(std::string_view kind, std::string_view message) {
  std::cerr << program_name() << ": " << kind << ": " << message << std::endl;
}

}  // namespace

void set_program_name(std::string_view name) { program_name() = name; }

void warn(std::string_view message) { say("warning", message); }

void warn_once(std::string_view message) {
  static std::set<std::string, std::less<>> given;
  // insert reports false for a text already in the set, so only its first use gets through to
  // warn.
  if (given.insert(std::string(message)).second) warn(message);
}

void error(std::string_view message) { say("error", message); }

std::string quoted(std::string_view path) {
  std::string q = "'";
  q += path;
  q += "'";
  return q;
}

std::string in_quotes(std::string_view value) {
  std::string q = "\"";
  q += value;
  q += "\"";
  return q;
}

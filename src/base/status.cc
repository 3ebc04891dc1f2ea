/*
 * Builds a failure's text from the inside out. Each step copies the status, adds to the copy and
 * returns it, so the original is unchanged and an ok status passes through untouched. message_
 * takes every addition, while detail_ goes without the line and the first file.
 */
#include "base/status.h"

#include <utility>

#include "base/strings.h"

namespace tessela {

Status::Status(StatusCode code, std::optional<long> line, std::string what)
    : code_(code), line_(line), what_(std::move(what)), detail_(what_) {
  if (line_) message_ = "line " + std::to_string(*line_) + ": ";
  message_ += what_;
}

namespace {

std::string prefixed(std::string_view prefix, const std::string& text) {
  std::string m(prefix);
  m += ": ";
  m += text;
  return m;
}

}  // namespace

Status Status::context(std::string_view prefix) const {
  if (ok()) return *this;
  Status s = *this;
  s.message_ = prefixed(prefix, message_);
  s.detail_ = prefixed(prefix, detail_);
  return s;
}

Status Status::in_file(std::string_view path) const {
  if (ok()) return *this;
  // The first file named is the place; one named later is context.
  if (!file_.empty()) return context(quoted_path(path));
  // detail_ stays as it is, since file() now gives this part of the place.
  Status s = *this;
  s.message_ = prefixed(quoted_path(path), message_);
  s.file_ = path;
  return s;
}

Status Status::followed_by(std::string_view consequence) const {
  if (ok()) return *this;
  Status s = *this;
  s.message_ += "; ";
  s.message_ += consequence;
  s.detail_ += "; ";
  s.detail_ += consequence;
  return s;
}

}  // namespace tessela

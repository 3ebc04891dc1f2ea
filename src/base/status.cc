#include "base/status.h"

#include <utility>

#include "base/strings.h"

namespace tessela {

Status::Status(StatusCode code, std::optional<long> line, std::string what)
    : code_(code), line_(line), what_(std::move(what)) {
  if (line_) message_ = "line " + std::to_string(*line_) + ": ";
  message_ += what_;
}

Status Status::context(std::string_view prefix) const {
  if (ok()) return *this;
  Status s = *this;
  std::string m(prefix);
  m += ": ";
  m += message_;
  s.message_ = std::move(m);
  return s;
}

Status Status::in_file(std::string_view path) const {
  Status s = context(quoted_path(path));
  if (!ok() && s.file_.empty()) s.file_ = path;
  return s;
}

}  // namespace tessela

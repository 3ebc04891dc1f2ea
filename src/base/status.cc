/*
 * Builds failure messages and extends them on the way up. One string holds the contexts and the
 * original text, with offsets marking where message() inserts the file and the line. Functions
 * that add something work on a copy.
 */
#include "base/status.h"

#include <utility>

#include "base/strings.h"

namespace tessela {

Status::Status(StatusCode code, std::optional<long> line, std::string what)
    : detail_(std::move(what)),
      line_(line.value_or(0)),
      what_size_(static_cast<uint32_t>(detail_.size())),
      has_line_(line.has_value()),
      code_(code) {}

std::string Status::message() const {
  std::string m;
  if (!file_.empty()) {
    m.append(detail_, 0, file_at_);
    m += quoted_path(file_);
    m += ": ";
  }
  const size_t from = file_.empty() ? 0 : file_at_;
  m.append(detail_, from, what_at_ - from);
  if (has_line_) m += "line " + std::to_string(line_) + ": ";
  m.append(detail_, what_at_);
  return m;
}

Status Status::context(std::string_view prefix) const {
  if (ok()) return *this;
  Status s = *this;
  std::string front(prefix);
  front += ": ";
  s.detail_.insert(0, front);
  // Text put in front moves both offsets by its length. Without a file, file_at_ stays 0, so
  // message() later shows the file before the contexts already given.
  const auto shift = static_cast<uint32_t>(front.size());
  if (!s.file_.empty()) s.file_at_ += shift;
  s.what_at_ += shift;
  return s;
}

Status Status::in_file(std::string_view path) const {
  if (ok()) return *this;
  // The first file named is the place; one named later is context.
  if (!file_.empty()) return context(quoted_path(path));
  Status s = *this;
  s.file_ = path;
  s.file_at_ = 0;
  return s;
}

Status Status::followed_by(std::string_view consequence) const {
  if (ok()) return *this;
  Status s = *this;
  // Appending leaves the offsets and what_size_ valid, so what() does not include the addition.
  s.detail_ += "; ";
  s.detail_ += consequence;
  return s;
}

Status Status::remarked(std::string_view remark) const {
  if (ok()) return *this;
  Status s = *this;
  s.detail_ += remark;
  return s;
}

}  // namespace tessela

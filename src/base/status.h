// The library's one way of saying that something failed, and why.
//
// A Status is either ok or carries a code and a message. Callers decide
// what to do from the code alone; the message is written for people, and
// may be reworded without any caller noticing. It takes the form every
// message of the system takes: the place first, then what was wrong, then
// the value ("'Cluster3.xml': line 12: attribute "SSENT" missing"). The
// parts of the place that are known stay apart as data too: the line
// where the failure was found (given when the status is made), and the file
// (given on the way up with in_file()). Each caller that knows more of the
// place puts it in front with context() or in_file() on the way up.
// Nothing in the library prints a Status: the program reports it through
// its run's Diagnostics, which puts a known file and line in front of the
// detail() as editors read them ("Cluster3.xml:12: error: ...").
//
// A Status is a plain value: copies are independent, and distinct objects
// may be used from distinct threads.
#ifndef TESSELA_BASE_STATUS_H_
#define TESSELA_BASE_STATUS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessela {

enum class StatusCode : uint8_t {
  kOk,
  // A failure no caller needs to tell from another: the message says it all.
  kFailed,
  // The file could not be opened (missing, not permitted, not a regular
  // file): nothing of it was read.
  kCannotOpen,
  // The file was opened, then reading it failed part way (an I/O error, no
  // memory).
  kCannotRead,
  // The file was read but is not in the form it must have (an XML file
  // that is not well-formed); line() says where, when it is known.
  kMalformed,
  // As kMalformed, but the library that read the file gave no reason: a
  // caller with another account of the same file prefers that one.
  kUnexplained,
  // The reader met something it leaves to another (the plain XML reader,
  // anything beyond its form): nothing is known to be wrong with the file,
  // and the caller reads it again with the other reader.
  kUnsupported,
  // The machine failed, not the file: no descriptors left (EMFILE,
  // ENFILE), no memory, an I/O error. Nothing is known of the file itself,
  // so the step that needed it fails as a whole rather than go on as if
  // the file were missing.
  kMachine,
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // ok
  // A failure of code kFailed.
  static Status Error(std::string message) {
    return Status(StatusCode::kFailed, std::nullopt, std::move(message));
  }
  // code must not be kOk.
  static Status Error(StatusCode code, std::string message) {
    return Status(code, std::nullopt, std::move(message));
  }
  // A failure found at a line of a file: the message reads "line N: what".
  static Status ErrorAt(StatusCode code, long line, std::string what) {
    return Status(code, line, std::move(what));
  }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  // The whole message, place included; empty when ok.
  std::string message() const;
  // The message as it was made, without the line and without anything put
  // in front on the way up.
  std::string what() const { return detail_.substr(what_at_, what_size_); }
  // The message without the place that file() and line() give: every
  // context and what() (and what followed_by() added), but neither the
  // file named first by in_file() nor the line. Equal to message() when
  // neither was given.
  const std::string& detail() const { return detail_; }
  // The line the failure was found at, when one was given.
  std::optional<long> line() const { return has_line_ ? std::optional<long>(line_) : std::nullopt; }
  // The innermost file named with in_file(); empty when none was.
  const std::string& file() const { return file_; }

  // "prefix: message"; an ok status stays ok.
  Status context(std::string_view prefix) const;
  // "'path': message", and path becomes file() unless a file was named
  // already; an ok status stays ok.
  Status in_file(std::string_view path) const;
  // "message; consequence": what the failure means for the caller's work
  // ("the cluster has no graph"); an ok status stays ok.
  Status followed_by(std::string_view consequence) const;
  // "message" and remark as written (" (why it may be so)"): what the
  // caller knows of the cause; an ok status stays ok.
  Status remarked(std::string_view remark) const;

 private:
  Status(StatusCode code, std::optional<long> line, std::string what);

  // Each part of the message is kept once, in detail_; message() puts the
  // file in front of the contexts given after it (at file_at_) and the line
  // in front of what() (at what_at_).
  std::string detail_;
  std::string file_;
  long line_ = 0;
  uint32_t file_at_ = 0;
  uint32_t what_at_ = 0;
  uint32_t what_size_ = 0;
  bool has_line_ = false;
  StatusCode code_ = StatusCode::kOk;
};

}  // namespace tessela

#endif  // TESSELA_BASE_STATUS_H_

// The library's one way of saying that something failed, and why.
//
// A Status is either ok or carries a message written for the user, in the
// form every message of the system takes: the place first, then what was
// wrong, then the value ("'Cluster3.xml': line 12: attribute "SSENT"
// missing"). Each caller that knows more of the place puts it in front with
// context() on the way up. Nothing in the library prints a Status: the
// program reports it through its run's Diagnostics.
#ifndef TESSELA_BASE_STATUS_H_
#define TESSELA_BASE_STATUS_H_

#include <string>
#include <string_view>
#include <utility>

namespace tessela {

class [[nodiscard]] Status {
 public:
  Status() = default;  // ok
  static Status Error(std::string message) { return Status(std::move(message)); }

  bool ok() const { return !failed_; }
  // Empty when ok.
  const std::string& message() const { return message_; }

  // "prefix: message"; an ok status stays ok.
  Status context(std::string_view prefix) const {
    if (ok()) return *this;
    std::string m(prefix);
    m += ": ";
    m += message_;
    return Status(std::move(m));
  }

 private:
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

}  // namespace tessela

#endif  // TESSELA_BASE_STATUS_H_

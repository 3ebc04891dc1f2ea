#include "base/diagnostics.h"

#include <ostream>

#include "base/progress.h"

namespace tessela {

const char* severity_label(Severity severity) {
  switch (severity) {
    case Severity::kNote: return "note";
    case Severity::kWarning: return "warning";
    case Severity::kError: return "error";
  }
  return "error";
}

Diagnostics::Diagnostics(std::string program, std::ostream& out)
    : program_(std::move(program)), out_(&out) {}

void Diagnostics::note(std::string_view text) { give(Severity::kNote, text, false); }
void Diagnostics::warn(std::string_view text) { give(Severity::kWarning, text, false); }
void Diagnostics::warn_once(std::string_view text) { give(Severity::kWarning, text, true); }
void Diagnostics::error(std::string_view text) { give(Severity::kError, text, false); }

void Diagnostics::replay(const Diagnostics& from) {
  for (const Diagnostic& d : from.messages_) give(d.severity, d.text, d.once);
}

void Diagnostics::give(Severity severity, std::string_view text, bool once) {
  if (once && !given_once_.emplace(text).second) return;
  if (severity == Severity::kError) ++errors_;
  if (severity == Severity::kWarning) ++warnings_;
  if (out_ == nullptr) {
    messages_.push_back({severity, std::string(text), once});
    return;
  }
  // One write per message, flushed: the lines of a message never mix with
  // the dialogue on stdout, whatever the buffering of the two streams.
  std::string line = program_;
  line += ": ";
  line += severity_label(severity);
  line += ": ";
  line += text;
  line += '\n';
  if (progress_ != nullptr) progress_->clear();
  *out_ << line << std::flush;
  if (progress_ != nullptr) progress_->redraw();
}

std::string Diagnostics::text() const {
  std::string all;
  for (const Diagnostic& d : messages_) {
    all += severity_label(d.severity);
    all += ": ";
    all += d.text;
    all += '\n';
  }
  return all;
}

}  // namespace tessela

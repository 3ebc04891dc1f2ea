/*
 * Keeps one terminal line current by writing over it from its start. The methods meet in shown_,
 * the length now on screen: draw() sets it, clear() blanks that many columns and zeroes it, and
 * redraw() draws only while it is zero.
 */
#include "base/progress.h"

#include <ostream>

namespace tessela {

ProgressLine::ProgressLine(std::ostream& terminal, bool output_too)
    : terminal_(&terminal), output_too_(output_too) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::start(int64_t total, std::string what) {
  what_ = std::move(what);
  total_ = total;
  done_ = 0;
  active_ = true;
  draw();
}

void ProgressLine::advance() {
  // Before start() or after finish() a late call must not bring the line back.
  if (!active_) return;
  ++done_;
  draw();
}

void ProgressLine::clear() {
  if (shown_ == 0) return;
  *terminal_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
  shown_ = 0;
}

void ProgressLine::before_output() {
  if (output_too_) clear();
}

void ProgressLine::redraw() {
  if (active_ && shown_ == 0) draw();
}

void ProgressLine::finish() {
  clear();
  active_ = false;
}

void ProgressLine::draw() {
  std::string text = std::to_string(done_) + "/" + std::to_string(total_) + " " + what_;
  // A shorter line than the one shown would leave the end of the old one.
  if (text.size() < shown_) clear();
  *terminal_ << '\r' << text << std::flush;
  shown_ = text.size();
}

}  // namespace tessela

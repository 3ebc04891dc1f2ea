// A line of progress on a terminal ("12/50 clusters"), rewritten in place
// as the work goes on and wiped before anything else is printed on the same
// terminal, so that messages and output never run into it.
//
// The line is written with carriage returns and blanks only (no escape
// sequence), so any terminal shows it. A program makes one for stderr when
// stderr is a terminal, and none otherwise: a log or a pipe then receives
// exactly what it received without it. One thread uses it at a time.
#ifndef TESSELA_BASE_PROGRESS_H_
#define TESSELA_BASE_PROGRESS_H_

#include <cstdint>
#include <iosfwd>
#include <string>

namespace tessela {

class ProgressLine {
 public:
  // Writes on terminal, which must outlive this object. output_too: the
  // program's output goes to the same terminal (see before_output).
  explicit ProgressLine(std::ostream& terminal, bool output_too = false);
  // Wipes the line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Shows "0/total what" ("0/50 clusters"), in place of any earlier line.
  void start(int64_t total, std::string what);
  // One more done: "1/50 clusters".
  void advance();
  // Wipes the line before other text is printed; redraw() puts it back.
  void clear();
  void redraw();
  // Wipes the line before the program's output is printed, when that goes
  // to the terminal too; the next advance() puts it back.
  void before_output();
  // Wipes the line for good: the work is over.
  void finish();

 private:
  void draw();

  std::ostream* terminal_;
  bool output_too_;
  std::string what_;
  int64_t done_ = 0;
  int64_t total_ = 0;
  bool active_ = false;
  size_t shown_ = 0;  // the width of what the terminal shows now
};

}  // namespace tessela

#endif  // TESSELA_BASE_PROGRESS_H_

// Every program's table, for what describes them all: tessela-manual and
// the tests.
#include "app/annotate.h"
#include "app/batch.h"
#include "app/check.h"
#include "app/console.h"
#include "app/eval.h"
#include "app/program_table.h"
#include "app/report.h"

namespace tessela {

std::vector<ProgramTable> program_tables() {
  return {console_table(), batch_table(),  eval_table(),
          check_table(),   report_table(), annotate_table()};
}

}  // namespace tessela

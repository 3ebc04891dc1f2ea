// The reader of a run's record (run.json) under arbitrary bytes, as a user
// may have edited it or a disk spoiled it: whatever the text, the reader
// refuses it or returns a record that writes back as JSON which reads back
// as the same record, with a label that is a name and a rate in (0, 1].
#include <cstdint>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "base/json.h"
#include "corpus/run_record.h"
#include "fuzz_util.h"

using namespace tessela;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  JsonValue value;
  const bool json = parse_json(text, value).ok();
  RunRecord record;
  if (!parse_run_record(text, record).ok()) return 0;
  fuzz::check(json, "a record is read only from JSON");
  fuzz::check(!record.label.empty(), "a record has a label");
  fuzz::check(record.rate > 0 && record.rate <= 1, "a record's rate is in (0, 1]");
  fuzz::check(record.slots >= 1, "a record has a slot at least");
  const std::string written = run_record_json(record);
  fuzz::check(is_valid_utf8(written), "a record writes as UTF-8");
  RunRecord again;
  fuzz::check(parse_run_record(written, again).ok(), "a record written reads back");
  fuzz::check(run_record_json(again) == written, "a record reads back as itself");
  return 0;
}

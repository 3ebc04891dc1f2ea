// The reader of a run's explanation record (Explicacao.json) under
// arbitrary bytes, as a user may have edited it or a disk spoiled it:
// whatever the text, the reader refuses it or returns a record that writes
// back as UTF-8 JSON which reads back as the same record, and that renders
// as an explanation.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "base/json.h"
#include "explain/explain.h"
#include "explain/record.h"
#include "fuzz_util.h"

using namespace tessela;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  JsonValue value;
  const bool json = parse_json(text, value).ok();
  ExplanationRecord record;
  if (!parse_record(text, record).ok()) return 0;
  fuzz::check(json, "a record is read only from JSON");
  const std::string written = record_json(record);
  fuzz::check(is_valid_utf8(written), "a record writes as UTF-8");
  ExplanationRecord again;
  fuzz::check(parse_record(written, again).ok(), "a record written reads back");
  fuzz::check(record_json(again) == written, "a record reads back as itself");
  fuzz::check(explanation(again) == explanation(record), "a record renders as itself");
  return 0;
}

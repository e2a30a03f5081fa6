// The automation file: any bytes through the reader; what it reads is
// checked as a load would check it, and what loads writes back and reads
// again to the same aliases and triggers.
#include "input/automation/automation_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "input/automation/automation.h"

namespace {

struct host : pelk_automation_host {
  void automation_command(const std::string&, bool) override {}
  void automation_sound(const std::string&) override {}
  void automation_message(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet_logs();
  pelk_automation_data d;
  std::string why;
  if (!pelk_automation_from_xml(reinterpret_cast<const char*>(data), size, &d, &why)) {
    if (why.empty()) abort();
    return 0;
  }
  host h;
  pelk_automation a(h);
  if (!a.assign(d).empty()) {
    if (!a.aliases().list().empty() || !a.triggers().list().empty()) abort();
    return 0;
  }
  const std::string text = pelk_automation_to_xml(a.snapshot());
  pelk_automation_data again;
  if (!pelk_automation_from_xml(text.data(), text.size(), &again, &why)) abort();
  if (pelk_automation_to_xml(again) != text) abort();
  return 0;
}

// "xpp" payloads into the vitals display, then its layout and picture.
#include "fuzz/vitals_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_vitals(data, size,
                     [](pelk_vitals& v, const char* record) { v.update_experience(record, 1); });
}

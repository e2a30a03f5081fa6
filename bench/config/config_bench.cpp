// Cost of writing and reading one character record in the file dialect
// (every periodic save writes each named record).
#include <benchmark/benchmark.h>
#include <strings.h>

#include "config/char_config.h"
#include "support/debug_log.h"
#include "support/xml/xml_reader.h"
#include "support/xml/xml_writer.h"

namespace {

char_config sample_record() {
  char_config c;
  c.name = "Benchmark";
  c.font = "Monospace 9";
  c.button_font = "Monospace 6";
  // Ten popups give the record a repeated part as well as its single fields; their x runs from 0
  // to 90.
  for (int i = 0; i < 10; i++) {
    single_popup_window p;
    p.name = "popup " + std::to_string(i);
    p.x = i * 10;
    c.popup_window_list.push_back(p);
  }
  return c;
}

void BM_WriteRecord(benchmark::State& state) {
  const char_config c = sample_record();
  size_t bytes = 0;
  for (auto _ : state) {
    pelk_xml_string_writer w;
    write_char_config(w, c);
    // Each round writes the same record, so the last size times the iterations gives the total
    // bytes.
    bytes = w.text().size();
    benchmark::DoNotOptimize(w.text().data());
  }
  state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}
BENCHMARK(BM_WriteRecord);

void BM_ReadRecord(benchmark::State& state) {
  pelk_xml_string_writer w;
  write_char_config(w, sample_record());
  // The text is prepared outside the loop, so only reading is timed.
  const std::string doc = w.text();
  debug_level = 0;
  for (auto _ : state) {
    pelk_xml_memory_reader r(doc.data(), doc.size());
    char tag[1000];
    char_config c;
    // read_tag takes the opening tag first, and read_char_config continues from there with the
    // same reader. With any other tag the record would keep its defaults and the round would time
    // little more than the tag.
    if (r.read_tag(tag, sizeof(tag)) && !strcasecmp(tag, "single_config")) read_char_config(r, c);
    benchmark::DoNotOptimize(c.font_size);
  }
  state.SetBytesProcessed((int64_t)(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReadRecord);

}  // namespace

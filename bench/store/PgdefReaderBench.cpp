/*
 * Generates one large pgdef XML document in memory and times how long readPgdefText takes to parse
 * it, reporting throughput in bytes of text. The document is built once before the timed loop, so
 * each iteration measures parsing alone.
 */
#include "store/notebooks/PgdefReader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A large notebook: 1,000 pages with 5 symbols each. Goal: read in under 50 ms.
std::string generatedPgdef()
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<pgdef version="2.3.1">
  <book><title>Generated notebook</title><section>3</section><owner>27</owner><code>611</code>
    <start_page>1</start_page><segment_info current_sequence="0"/></book>
  <pages>
)";
    // One page_item per page, numbered 0 to 999, every one with the same box and crop margins; the
    // symbols below give page_name as the number plus one.
    for (int page = 0; page < 1000; ++page)
        text += "    <page_item number=\"" + std::to_string(page) +
                "\" x1=\"0\" y1=\"0\" x2=\"595.275\" y2=\"841.889\" crop_margin=\"36.85,36.85,36.85,36.85\""
                " bg_disabled=\"false\"/>\n";
    text += "  </pages>\n  <symbols>\n";
    for (int page = 0; page < 1000; ++page) {
        // Five symbols per page make 5,000 in all; only the first on each page carries the
        // crop_area_common param, the other four carry link.
        for (int k = 0; k < 5; ++k)
            text += "    <symbol page=\"" + std::to_string(page) + "\" page_name=\"" + std::to_string(page + 1) +
                    "\" x=\"" + std::to_string(40 + k * 100) + ".5\" y=\"60.25\" width=\"90.125\" height=\"30\">"
                    "<command name=\"Action" + std::to_string(k) + "\" action=\"open\" param=\"" +
                    (k == 0 ? "crop_area_common" : "link") + "\"/></symbol>\n";
    }
    text += "  </symbols>\n</pgdef>\n";
    return text;
}

void readsALargePgdefDocument(benchmark::State& state)
{
    const std::string text = generatedPgdef();
    for (auto _ : state) {
        const auto note = quorvel::store::readPgdefText(text);
        // Touching the symbol list's data keeps the compiler from discarding the parse as unused.
        benchmark::DoNotOptimize(note.symbolList.data());
    }
    // Iterations times the text length lets the report show parsing speed in bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(readsALargePgdefDocument)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Rating answers of 1, 100 and 2000 sites (each with categories and details, as the
// ratings server writes them): building the XML tree of the answer (ExpatStoreNode::Parse)
// beside Expat alone parsing the same UTF-16 bytes with no handlers installed. After the
// runs it prints, per size, tree-building time divided by raw Expat time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "summary_reporter.h"
#include "voradacomm/expat_library.h"
#include "voradacomm/expat_store_node.h"
#include "winplat/text.h"

namespace {

// Both benchmarks below must be registered with these same sizes, since main builds the run names
// it looks up from this list. AnswerOf holds one text per entry, so a fourth size needs changes
// there too.
constexpr int kSiteCounts[] = {1, 100, 2000};

// An answer of `sites` sites, as UTF-16 the tree parses.
std::u16string Answer(int sites) {
  std::string xml = "<?xml version=\"1.0\"?>\n<ratings>\n";
  for (int i = 0; i < sites; ++i) {
    const std::string n = std::to_string(i);
    // The &amp; in every id makes both parsers resolve an entity inside an attribute value, not
    // just copy plain text.
    xml += "<site id=\"http://site" + n + ".example/path?a=1&amp;b=2\" sr=\"r\" br=\"b\" cache=\"600\">";
    xml += "<PHISH cnt=\"3\"><d src=\"MarkMonitor\" reported_by=\"Brand " + n + "\" id=\"IR500\"/></PHISH>";
    xml += "<ADWR cnt=\"1\"/><CTFGS/><joke cnt=\"2\"><d id=\"Official Site\" reported_by=\"Shop\"/></joke>";
    xml += "</site>\n";
  }
  xml += "</ratings>\n";
  return winplat::Utf8ToWide(xml);
}

// The first call builds the texts of all three sizes and keeps them until exit, so the returned
// reference stays valid. Both benchmarks call this before their loop, which keeps the building out
// of the measured time. A size missing from kSiteCounts aborts.
const std::u16string& AnswerOf(int sites) {
  static const std::u16string answers[] = {Answer(kSiteCounts[0]), Answer(kSiteCounts[1]),
                                           Answer(kSiteCounts[2])};
  for (size_t i = 0; i < 3; ++i) {
    if (kSiteCounts[i] == sites) return answers[i];
  }
  std::abort();
}

void BM_ExpatAlone(benchmark::State& state) {
  const std::u16string& text = AnswerOf(static_cast<int>(state.range(0)));
  const lumpath::ExpatFunctions* expat = lumpath::ProcessExpatLibrary().Functions();
  if (expat == nullptr) {
    state.SkipWithError("qtParse.dll is not available");
    return;
  }
  for (auto _ : state) {
    // An Expat parser takes one document, so each iteration makes and frees its own, and both
    // calls are part of the measured time.
    lumpath::XmlParser parser = expat->parserCreate(u"UTF-16");
    // Expat takes the length in bytes, two per UTF-16 unit, so 500 units are passed as 1000. The
    // final 1 marks the last piece of input, so an unclosed element counts as an error.
    const int parsed = expat->parse(parser, reinterpret_cast<const char*>(text.data()),
                                    static_cast<int>(text.size() * sizeof(char16_t)), 1);
    expat->parserFree(parser);
    if (parsed == 0) state.SkipWithError("the answer does not parse");
  }
  state.SetBytesProcessed(state.iterations() * text.size() * sizeof(char16_t));
}

void BM_TreeBuild(benchmark::State& state) {
  const std::u16string& text = AnswerOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The tree lives inside the loop body, so the time covers its destruction as well as its
    // building.
    lumpath::ExpatStoreNode tree;
    if (!tree.Parse(text.data(), text.size() * sizeof(char16_t))) {
      state.SkipWithError("the answer does not parse");
    }
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(state.iterations() * text.size() * sizeof(char16_t));
}

BENCHMARK(BM_ExpatAlone)->Arg(1)->Arg(100)->Arg(2000);
BENCHMARK(BM_TreeBuild)->Arg(1)->Arg(100)->Arg(2000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  bench::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\ntree building / raw Expat on the same answer bytes:\n");
  for (const int sites : kSiteCounts) {
    const std::string arg = "/" + std::to_string(sites);
    // Run names are the function name plus the size, such as BM_ExpatAlone/100. A size is printed
    // only when both times are positive, which also rules out dividing by zero.
    const double expat = reporter.RealTime("BM_ExpatAlone" + arg);
    const double tree = reporter.RealTime("BM_TreeBuild" + arg);
    if (expat > 0 && tree > 0) std::printf("  %5d sites: %.2f\n", sites, tree / expat);
  }
  benchmark::Shutdown();
  return 0;
}

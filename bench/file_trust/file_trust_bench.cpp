// File trust against its anchors, each measured in this program:
// - one guard file verified (a new manager, its root, addGuardFile) against CMS_verify of
//   the same files with an X509_STORE holding the root;
// - proving M data files against a guard that lists M files, for M = 1,000 and 10,000,
//   against M lookups in a map of the guard's parsed entries;
// - the SHA-1 of a 1 GB file against `openssl dgst -sha1` of the same file.
// After the runs it prints each row's ratio.

#include <benchmark/benchmark.h>
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "filetrust/file.h"
#include "filetrust/sha1.h"
#include "filetrust/trust_manager.h"
#include "scratch_folder.h"
#include "summary_reporter.h"
#include "test_pki.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int64_t kSigningTime = 1704067200;  // 2024-01-01T00:00:00Z
constexpr uint64_t kLargeFileBytes = 1000 * 1000 * 1000;
constexpr int kFewFiles = 1000;
constexpr int kManyFiles = 10000;

fs::path g_scratch;
gfs::TrustSettings g_settings;
std::vector<uint8_t> g_rootDer;

std::string readAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string sha1Hex(const std::string& bytes) {
  gfs::CSha1 value;
  value.calc(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::basic_ostringstream<char16_t> digits;
  digits << value;
  const std::u16string wide = digits.str();
  return std::string(wide.begin(), wide.end());
}

// A guard listing data files and its detached signature, in one folder.
struct SignedGuard {
  fs::path guard;
  fs::path signature;
  std::vector<fs::path> dataFiles;
  // The parsed entries: base name to listed value.
  std::map<std::string, std::string> entries;
};

SignedGuard writeSignedGuard(const std::string& folderName, int fileCount,
                             const testpki::Chain& chain) {
  SignedGuard written;
  const fs::path folder = g_scratch / folderName;
  fs::create_directories(folder);
  std::string guard;
  for (int i = 0; i < fileCount; ++i) {
    const std::string name = "file" + std::to_string(i) + ".xml";
    const std::string data = "<config index=\"" + std::to_string(i) + "\"/>\n";
    testpki::writeFile((folder / name).string(), data);
    written.dataFiles.push_back(folder / name);
    written.entries[name] = sha1Hex(data);
    guard += "[File-" + name + "]\r\nSHA1=" + written.entries[name] + "\r\n";
  }
  written.guard = folder / "files.grd";
  written.signature = folder / "files.sig";
  testpki::writeFile(written.guard.string(), guard);
  testpki::SignOptions options;
  options.signingTime = kSigningTime;
  options.certificates = testpki::carriedCertificates(chain);
  testpki::writeFile(written.signature.string(),
                     testpki::sign(std::vector<uint8_t>(guard.begin(), guard.end()), chain.signer,
                                   options));
  return written;
}

SignedGuard g_oneGuard;
std::map<int, SignedGuard> g_listings;

// The 1 GB file of pseudo-random bytes, written on first use.
const fs::path& largeFile() {
  static const fs::path path = [] {
    const fs::path written = g_scratch / "large.bin";
    std::ofstream large(written, std::ios::binary);
    std::vector<char> block(1 << 20);
    std::mt19937 random(27);
    for (char& byte : block) byte = static_cast<char>(random());
    for (uint64_t done = 0; done < kLargeFileBytes; done += block.size()) {
      large.write(block.data(), static_cast<std::streamsize>(
                                    std::min<uint64_t>(block.size(), kLargeFileBytes - done)));
    }
    if (!large.flush()) std::abort();
    return written;
  }();
  return path;
}

void BM_GuardVerified(benchmark::State& state) {
  for (auto _ : state) {
    gfs::CTrustManager manager(g_settings);
    manager.addTrustedRoot();
    manager.addGuardFile(g_oneGuard.signature.u16string(), g_oneGuard.guard.u16string());
  }
}

// The same files through OpenSSL alone: decode the root and the message, verify the
// signature and the chain to a store that holds the root.
void BM_CmsVerifyAnchor(benchmark::State& state) {
  for (auto _ : state) {
    const std::string signature = readAll(g_oneGuard.signature);
    const std::string guard = readAll(g_oneGuard.guard);
    const unsigned char* rootCursor = g_rootDer.data();
    X509* root = d2i_X509(nullptr, &rootCursor, static_cast<long>(g_rootDer.size()));
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, root);
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(signature.data());
    CMS_ContentInfo* message =
        d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(signature.size()));
    BIO* content = BIO_new_mem_buf(guard.data(), static_cast<int>(guard.size()));
    if (CMS_verify(message, nullptr, store, content, nullptr, CMS_BINARY) != 1) {
      state.SkipWithError("CMS_verify failed");
    }
    BIO_free(content);
    CMS_ContentInfo_free(message);
    X509_STORE_free(store);
    X509_free(root);
  }
}

void BM_ProveFiles(benchmark::State& state) {
  const SignedGuard& listing = g_listings.at(static_cast<int>(state.range(0)));
  gfs::CTrustManager manager(g_settings);
  manager.addTrustedRoot();
  manager.addGuardFile(listing.signature.u16string(), listing.guard.u16string());
  for (auto _ : state) {
    for (const fs::path& data : listing.dataFiles) manager.verifyFile(data.u16string());
  }
}

void BM_ProveFilesAnchor(benchmark::State& state) {
  const SignedGuard& listing = g_listings.at(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const fs::path& data : listing.dataFiles) {
      benchmark::DoNotOptimize(listing.entries.find(data.filename().string()));
    }
  }
}

void BM_Sha1LargeFile(benchmark::State& state) {
  const std::u16string path = largeFile().u16string();
  for (auto _ : state) {
    gfs::CSha1 value;
    value.calc(path);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}

void BM_OpensslDgstAnchor(benchmark::State& state) {
  const std::string path = largeFile().string();
  for (auto _ : state) {
    const char* argv[] = {"openssl", "dgst", "-sha1", "-out", "/dev/null", path.c_str(), nullptr};
    pid_t child = 0;
    int status = 0;
    if (posix_spawnp(&child, "openssl", nullptr, nullptr, const_cast<char**>(argv), environ) !=
            0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("openssl dgst failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}

BENCHMARK(BM_GuardVerified)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CmsVerifyAnchor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProveFiles)->Arg(kFewFiles)->Arg(kManyFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProveFilesAnchor)->Arg(kFewFiles)->Arg(kManyFiles)->Unit(benchmark::kMillisecond);
// The anchor's work is done in a child process: its time is real time.
BENCHMARK(BM_Sha1LargeFile)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_OpensslDgstAnchor)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void prepare() {
  const testpki::ChainNames names{"Bench Maker",
                                  "Bench Maker Root CA",
                                  "Bench Maker Code Signing CA",
                                  "Bench Signing Unit",
                                  {0x41, 0x22, 0x53, 0x9E, 0x07, 0xB4, 0x6D, 0x28, 0xF1, 0x90,
                                   0x4A, 0x63, 0xD5, 0x0E, 0x7B, 0xC2}};
  const testpki::Chain chain = testpki::makeChain(names);
  g_rootDer = testpki::toDer(chain.root.certificate);
  const auto wide = [](const std::string& text) {
    return std::u16string(text.begin(), text.end());
  };
  g_settings = {g_rootDer,
                names.rootSerial,
                wide(names.organisation),
                wide(names.rootCaName),
                wide(names.codeSigningCaName),
                wide(names.signingUnit)};
  g_oneGuard = writeSignedGuard("one", 1, chain);
  for (int count : {kFewFiles, kManyFiles}) {
    g_listings[count] = writeSignedGuard("listing" + std::to_string(count), count, chain);
  }
}

void printSummary(const bench::SummaryReporter& reporter) {
  const auto ratio = [&](const std::string& run, const std::string& anchor) {
    const double anchorTime = reporter.RealTime(anchor);
    return anchorTime > 0 ? reporter.RealTime(run) / anchorTime : 0.0;
  };
  const std::string kLargeFileRun = "/min_time:3.000/real_time";
  const std::string few = "/" + std::to_string(kFewFiles);
  const std::string many = "/" + std::to_string(kManyFiles);
  const double fewTime = reporter.RealTime("BM_ProveFiles" + few);
  std::printf("\n%-58s %8s %8s\n", "row", "ratio", "target");
  std::printf("%-58s %8.2f %8s\n", "one guard verified / CMS_verify",
              ratio("BM_GuardVerified", "BM_CmsVerifyAnchor"), "<= 1.5");
  std::printf("%-58s %8.2f %8s\n", "prove 10,000 files / (10 x prove 1,000 files)",
              fewTime > 0 ? reporter.RealTime("BM_ProveFiles" + many) / (10 * fewTime) : 0.0,
              "<= 2");
  std::printf("%-58s %8.2f %8s\n", "prove 1,000 files / 1,000 parsed-entry lookups",
              ratio("BM_ProveFiles" + few, "BM_ProveFilesAnchor" + few), "-");
  std::printf("%-58s %8.2f %8s\n", "SHA-1 of 1 GB: throughput / openssl dgst -sha1",
              ratio("BM_OpensslDgstAnchor" + kLargeFileRun, "BM_Sha1LargeFile" + kLargeFileRun),
              ">= 1.0");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  const bench::ScratchFolder scratch("vn-bench-trust-");
  if (!scratch.made()) {
    std::perror("bench_file_trust: mkdtemp");
    return 1;
  }
  g_scratch = scratch.path();
  bool prepared = true;
  try {
    prepare();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_file_trust: %s\n", e.what());
    prepared = false;
  }
  if (prepared) {
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
  }
  benchmark::Shutdown();
  return prepared ? 0 : 1;
}

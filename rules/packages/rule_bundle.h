// The rule-file bundle packed2.dat that a rules package carries: a 32-bit file count,
// then for each file its path and its contents, each as a 32-bit length and that many
// bytes (integers little-endian, no terminators). On disk the bundle is compressed by
// zlib at its default level and enciphered with the rules cipher; it states no plain
// size, so the reader inflates under a bound. Names in a bundle only select a reader and
// never become paths. Pure functions over their arguments; any thread may call them.

#ifndef RULES_PACKAGES_RULE_BUNDLE_H_
#define RULES_PACKAGES_RULE_BUNDLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/io/memory_file.h"
#include "rules/io/rule_dispatch.h"

namespace rules {

// The files a rules package carries: the bundle, or else a compiled rules file.
inline constexpr char kBundleFileName[] = "packed2.dat";
inline constexpr char kCompiledFileName[] = "packed3.dat";

// The largest plain bundle written or read: the bound of a rules stream.
inline constexpr size_t kMaxBundleBytes = MemoryFile::kMaxStreamLength;

// Writes the bundle of the files at `paths` (UTF-8, each stored under its path as given)
// to `outputPath`, replacing an existing file. False when a file cannot be read whole,
// the bundle would exceed kMaxBundleBytes or does not compress into its plain size, or
// the output cannot be written; no output file is left then. The bundle is written
// beside the output and renamed over it, so it is never seen half-written.
bool WriteBundle(const std::vector<std::string>& paths, const std::string& outputPath);

// Decompresses the zlib stream `compressed` into `plain`, which grows with the output;
// false for a damaged or truncated stream or one that inflates beyond `limit` bytes.
bool InflateBundle(const uint8_t* compressed, size_t size, std::vector<uint8_t>& plain,
                   size_t limit = kMaxBundleBytes);

// Cuts a plain bundle into its files, in order, dropping files whose name or contents are
// empty. False, with `files` left as it was, for no bytes or a length that runs past the
// end; a file count beyond the bytes present fails without sizing anything from it.
bool SplitBundle(const uint8_t* bytes, size_t length, std::vector<BundleFile>& files);

// Reads the bundle file at `path`: deciphers, inflates and splits it into `files`.
bool ReadBundleFile(const std::string& path, std::vector<BundleFile>& files);

}  // namespace rules

#endif  // RULES_PACKAGES_RULE_BUNDLE_H_

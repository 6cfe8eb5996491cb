// The trust list of the stand-in verifier: the SHA-256 values of the module files the
// machine trusts, in "<root>/trust/allow.list", one lowercase hexadecimal value per line,
// optionally followed by white space and a note (such as the file's path); '#' starts a
// comment. The list is read at every check, so a change applies at once. Tests and tools
// add files with TrustFile. Any thread may call.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vnvrtrst {

// The verdict on one file.
enum class Verdict { kTrusted, kNotTrusted, kUnreadable };

// The trust list of the current machine root.
std::filesystem::path TrustListPath();

// The SHA-256 of the file's content as 64 lowercase hexadecimal digits; nothing when the
// file cannot be read.
std::optional<std::string> FileSha256(const std::filesystem::path& file);

// kTrusted when the file's SHA-256 is on the list, kUnreadable when the file cannot be
// read, kNotTrusted otherwise (also when there is no list).
Verdict CheckFile(const std::filesystem::path& file);

// Adds the file's SHA-256 (noted with its path) to the list; false when the file cannot
// be read or the list cannot be written.
bool TrustFile(const std::filesystem::path& file);

}  // namespace vnvrtrst

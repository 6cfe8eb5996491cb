// SHA-1 values: hexadecimal form, order, and digests of buffers and files.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "filetrust/errors.h"
#include "filetrust/sha1.h"
#include "machine_root.h"
#include "test_files.h"

namespace {

using filetrust_test::writeTestFile;

constexpr char16_t kEmptyDigest[] = u"da39a3ee5e6b4b0d3255bfef95601890afd80709";

std::u16string hexOf(const gfs::CSha1& value) {
  std::basic_ostringstream<char16_t> stream;
  stream << value;
  return stream.str();
}

gfs::CSha1 digestOf(const std::string& bytes) {
  gfs::CSha1 value;
  value.calc(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return value;
}

enum class Outcome { kAccepted, kLengthError, kInvalidArgument };

struct HexCase {
  std::u16string hex;
  Outcome outcome;
  std::string message;
};

// The outcome of f and the message of what it threw.
template <typename F>
std::pair<Outcome, std::string> outcomeOf(F f) {
  try {
    f();
  } catch (const std::length_error& e) {
    return {Outcome::kLengthError, e.what()};
  } catch (const std::invalid_argument& e) {
    return {Outcome::kInvalidArgument, e.what()};
  }
  return {Outcome::kAccepted, ""};
}

TEST(Sha1Hex, SetTakesExactlyFortyDigits) {
  const std::u16string digits = u"a9993e364706816aba3e25717850c26c9cd0d89d";
  const std::string wrongLength =
      "CSha1::set(std::wstring): strSha1.length() must be 40 bytes long.";
  const HexCase cases[] = {
      {digits, Outcome::kAccepted, ""},
      {u"A9993E364706816ABA3E25717850C26C9CD0D89D", Outcome::kAccepted, ""},
      {digits.substr(1), Outcome::kLengthError, wrongLength},
      {digits + u"0", Outcome::kLengthError, wrongLength},
      {u"g" + digits.substr(1), Outcome::kInvalidArgument,
       "CSha1::ConvertHexStringToBin(): 103 is not a valid hex character."},
      {digits.substr(1) + u"\u00e9", Outcome::kInvalidArgument,
       "CSha1::ConvertHexStringToBin(): 233 is not a valid hex character."},
  };
  for (const HexCase& c : cases) {
    gfs::CSha1 value;
    const auto [outcome, message] = outcomeOf([&] { value.set(c.hex); });
    EXPECT_EQ(outcome, c.outcome) << std::string(c.hex.begin(), c.hex.end());
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(value.isSet(), c.outcome == Outcome::kAccepted);
  }
}

TEST(Sha1Hex, ConvertHexStringToBinChecksInOrder) {
  const std::string label = "CSha1::ConvertHexStringToBin(): ";
  const HexCase cases[] = {
      {std::u16string(42, u'0'), Outcome::kLengthError,
       label + "iBinSize must be <= strHex.length() / 2"},
      {u"abc", Outcome::kLengthError, label + "strHex.length() must be even."},
      {std::u16string(41, u'0'), Outcome::kLengthError, label + "strHex.length() must be even."},
      {u"0G", Outcome::kInvalidArgument, label + "71 is not a valid hex character."},
      {u"zG", Outcome::kInvalidArgument, label + "122 is not a valid hex character."},
  };
  for (const HexCase& c : cases) {
    uint8_t bytes[gfs::CSha1::kSize];
    const auto [outcome, message] =
        outcomeOf([&] { gfs::CSha1::ConvertHexStringToBin(c.hex, bytes); });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(message, c.message);
  }
  const auto [outcome, message] =
      outcomeOf([] { gfs::CSha1::ConvertHexStringToBin(std::u16string(50, u'0'), nullptr); });
  EXPECT_EQ(message, label + "iBinSize must be <= strHex.length() / 2") << "length comes first";
  EXPECT_EQ(outcomeOf([] { gfs::CSha1::ConvertHexStringToBin(u"00", nullptr); }).second,
            label + "abyBin must point to non-NULL data.");

  uint8_t bytes[gfs::CSha1::kSize] = {};
  EXPECT_EQ(gfs::CSha1::ConvertHexStringToBin(u"0aFf", bytes), 2u);
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0xFF);
}

TEST(Sha1Hex, WritesLowerCaseThatReadsBackEqual) {
  const gfs::CSha1 value = digestOf("abc");
  EXPECT_EQ(hexOf(value), u"a9993e364706816aba3e25717850c26c9cd0d89d");
  gfs::CSha1 readBack;
  readBack.set(u"A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(readBack, value);
  EXPECT_EQ(hexOf(gfs::CSha1()), std::u16string(40, u'0')) << "an unset value writes zeros";
}

TEST(Sha1Order, UnsetIsEqualToUnsetAndLessThanSet) {
  uint8_t low[gfs::CSha1::kSize] = {0x7F};
  uint8_t high[gfs::CSha1::kSize] = {0x80};
  const gfs::CSha1 unset;
  const gfs::CSha1 small(low);
  const gfs::CSha1 large(high);
  EXPECT_TRUE(unset == gfs::CSha1());
  EXPECT_FALSE(unset < gfs::CSha1());
  EXPECT_TRUE(unset != small);
  EXPECT_TRUE(unset < small);
  EXPECT_FALSE(small < unset);
  EXPECT_TRUE(small < large) << "bytes compare unsigned";
  EXPECT_TRUE(small <= large && large > small && large >= small && small <= small);
  EXPECT_FALSE(small > small);

  gfs::CSha1 cleared(high);
  cleared.clear();
  EXPECT_EQ(cleared, unset);
  EXPECT_EQ(hexOf(cleared), std::u16string(40, u'0'));
  cleared.set(high);
  cleared.set(static_cast<const uint8_t*>(nullptr));
  EXPECT_FALSE(cleared.isSet());
}

TEST(Sha1Get, CopiesTheDigestOfASetValueOnly) {
  uint8_t out[gfs::CSha1::kSize];
  try {
    gfs::CSha1().get(out, sizeof out);
    ADD_FAILURE() << "an unset value has nothing to get";
  } catch (const gfs::no_value_error& e) {
    EXPECT_EQ(e.wideWhat(), u"CSha1::get(): no SHA-1 value set.");
  }
  const gfs::CSha1 value = digestOf("");
  EXPECT_EQ(outcomeOf([&] { value.get(nullptr, 20); }).second,
            "CSha1::get(): abySha1 must be non-NULL");
  EXPECT_EQ(outcomeOf([&] { value.get(out, 19); }).second, "CSha1::get(): iSha1Size must be >= 20");
  value.get(out, sizeof out);
  EXPECT_EQ(gfs::CSha1(out), value);
}

class Sha1File : public vntest::MachineRootTest {};

TEST_F(Sha1File, DigestsEqualTheBufferDigests) {
  // Beyond the size of one read, several reads.
  std::string large(3 * 256 * 1024 + 17, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  for (const std::string& bytes :
       {std::string(), std::string(4096, 'q'), large.substr(0, 3 * 4096 + 17), large}) {
    gfs::CSha1 fromFile;
    fromFile.calc(writeTestFile(machineRoot(), "data.bin", bytes));
    EXPECT_EQ(fromFile, digestOf(bytes)) << bytes.size() << " bytes";
  }
  EXPECT_EQ(hexOf(digestOf("")), kEmptyDigest);
}

TEST_F(Sha1File, FailuresLeaveTheValueAsItWas) {
  const std::u16string missing = (machineRoot() / "missing.bin").u16string();
  const std::u16string folder = machineRoot().u16string();
  struct Case {
    std::u16string name;
    std::u16string message;
  };
  const Case cases[] = {
      {missing, u"CSha1::calc()1: failed to open " + missing + u", errno: 2"},
      // Refused before anything is read.
      {folder, u"CSha1::calc()1: " + folder + u" is not a regular file"},
  };
  for (const Case& c : cases) {
    gfs::CSha1 value;
    try {
      value.calc(c.name);
      ADD_FAILURE() << "no file to digest";
    } catch (const gfs::file_io_error& e) {
      EXPECT_EQ(e.wideWhat(), c.message);
    }
    EXPECT_FALSE(value.isSet());
  }
  gfs::CSha1 value;
  try {
    value.calc(std::u16string(u"bad\xD800" u"name"));
    ADD_FAILURE() << "a lone surrogate has no multibyte form";
  } catch (const gfs::file_io_error&) {
    ADD_FAILURE() << "the name is refused before any file is opened";
  } catch (const gfs::gfsruntime_error& e) {
    EXPECT_EQ(e.wideWhat(), u"CSha1::calc()1: could not convert strFileName to multibyte.");
  }
}

}  // namespace

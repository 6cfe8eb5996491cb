#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "rules/cipher_state.h"
#include "rules/rules_cipher.h"

namespace rules {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Rc4(const std::vector<uint8_t>& key, std::vector<uint8_t> data) {
  ApplyCipher(key.data(), key.size(), data.data(), data.size());
  return data;
}

// Published RC4 vectors: three plaintexts, and the keystream of the 40-bit key
// 0102030405 at offset 0 (RFC 6229).
TEST(CipherStateTest, MatchesPublishedVectors) {
  EXPECT_EQ(Rc4(Bytes("Key"), Bytes("Plaintext")),
            (std::vector<uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
  EXPECT_EQ(Rc4(Bytes("Wiki"), Bytes("pedia")),
            (std::vector<uint8_t>{0x10, 0x21, 0xBF, 0x04, 0x20}));
  EXPECT_EQ(Rc4(Bytes("Secret"), Bytes("Attack at dawn")),
            (std::vector<uint8_t>{0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52,
                                  0x54, 0x4B, 0x9B, 0xF5}));
  EXPECT_EQ(Rc4({1, 2, 3, 4, 5}, std::vector<uint8_t>(16, 0)),
            (std::vector<uint8_t>{0xB2, 0x39, 0x63, 0x05, 0xF0, 0x3D, 0xC0, 0x27, 0xCC, 0xC3,
                                  0x52, 0x4A, 0x0A, 0x11, 0x18, 0xA8}));
}

TEST(CipherStateTest, KeyScheduleReadsAtMost256Bytes) {
  std::vector<uint8_t> key(300);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 7 + 3);
  const std::vector<uint8_t> first256(key.begin(), key.begin() + 256);
  const std::vector<uint8_t> zeros(64, 0);
  EXPECT_EQ(Rc4(key, zeros), Rc4(first256, zeros));
}

// The rules-file key is the configured text's UTF-16LE bytes, found in the key table.
std::vector<uint8_t> ConfiguredKey() {
  std::vector<uint8_t> key;
  for (char16_t unit : std::u16string(VN_TEST_RULES_FILE_KEY)) {
    key.push_back(static_cast<uint8_t>(unit & 0xFF));
    key.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return key;
}

TEST(RulesCipherTest, EnciphersWithTheConfiguredKeyAndRoundTrips) {
  const std::vector<uint8_t> plain = Bytes("x\x9c compressed rules stream \x01\x02\x03");
  std::vector<uint8_t> data = plain;
  ASSERT_TRUE(Encrypt(data.data(), data.size()));
  EXPECT_EQ(data, Rc4(ConfiguredKey(), plain));
  PrepareKeyTable();  // a later set-up changes nothing
  ASSERT_TRUE(Decrypt(data.data(), data.size()));
  EXPECT_EQ(data, plain);

  std::vector<uint8_t> empty;
  EXPECT_TRUE(Encrypt(empty.data(), 0));
}

TEST(RulesCipherTest, EachCallStartsAFreshKeystream) {
  const std::vector<uint8_t> plain(32, 0x55);
  std::vector<uint8_t> whole = plain;
  ASSERT_TRUE(Encrypt(whole.data(), whole.size()));
  std::vector<uint8_t> halves = plain;
  ASSERT_TRUE(Encrypt(halves.data(), 16));
  ASSERT_TRUE(Encrypt(halves.data() + 16, 16));
  EXPECT_NE(whole, halves);
  EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 16, halves.begin()));
}

TEST(RulesCipherTest, PiecesEncipheredInOrderMatchTheWholeStream) {
  std::vector<uint8_t> plain(1000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 31);
  std::vector<uint8_t> whole = plain;
  ASSERT_TRUE(Encrypt(whole.data(), whole.size()));
  std::vector<uint8_t> pieces = plain;
  PiecewiseEncipherer cipher;
  ASSERT_TRUE(cipher.Start());
  // Piece borders, an empty piece and one-byte pieces among them.
  const std::vector<size_t> borders = {0, 0, 1, 255, 256, 999, 1000};
  for (size_t i = 1; i < borders.size(); ++i) {
    cipher.Apply(pieces.data() + borders[i - 1], borders[i] - borders[i - 1]);
  }
  EXPECT_EQ(pieces, whole);
}

TEST(RulesCipherTest, ThreadsEncipherAlike) {
  const std::vector<uint8_t> plain = Bytes("same bytes on every thread");
  std::vector<std::vector<uint8_t>> results(8, plain);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&result] { EXPECT_TRUE(Encrypt(result.data(), result.size())); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, Rc4(ConfiguredKey(), plain));
}

}  // namespace
}  // namespace rules

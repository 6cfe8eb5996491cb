#include "rules/rules_cipher.h"

#include <mutex>

#include "rules/cipher_state.h"
#include "rules/key_table.h"
#include "rules/scoped_execution_timer.h"

namespace rules {
namespace {

std::once_flag g_setUpOnce;

// The rules-file key as RC4 key bytes inside the deciphered table; empty until the set-up
// found a well-formed key there, and never pointing into the enciphered table.
const uint8_t* g_key = nullptr;
size_t g_keyLength = 0;

void DecipherKeyTable() {
  using namespace key_table;
  ApplyCipher(kTableKey.data(), kTableKey.size(), g_table.data(), kFirstBlockSize);
  ApplyCipher(kTableKey.data(), kTableKey.size(), g_table.data() + kFirstBlockSize, kSecondBlockSize);

  uint32_t offset = 0;
  for (size_t i = 0; i < 4; ++i) offset |= uint32_t{g_table[kKeyOffsetPosition + i]} << (8 * i);
  size_t end = offset;
  while (end + 1 < kSize && (g_table[end] != 0 || g_table[end + 1] != 0)) end += 2;
  if (end + 1 >= kSize || end == offset) return;
  g_key = g_table.data() + offset;
  g_keyLength = end - offset;
}

bool ApplyRulesFileKey(uint8_t* data, size_t length) {
  PiecewiseEncipherer cipher;
  if (!cipher.Start()) return false;
  cipher.Apply(data, length);
  return true;
}

}  // namespace

void PrepareKeyTable() { std::call_once(g_setUpOnce, DecipherKeyTable); }

bool Encrypt(uint8_t* data, size_t length) { return ApplyRulesFileKey(data, length); }

bool Decrypt(uint8_t* data, size_t length) {
  CScopedExecutionTimer timer(u"Decrypt");
  return ApplyRulesFileKey(data, length);
}

bool PiecewiseEncipherer::Start() {
  PrepareKeyTable();
  if (g_keyLength == 0) return false;
  state_.Schedule(g_key, g_keyLength);
  return true;
}

}  // namespace rules

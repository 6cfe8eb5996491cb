// The wire form of the stand-in IPC library: commands round-trip, and every payload that
// breaks the form or a bound is refused whole.
#include <gtest/gtest.h>

#include <string>

#include "framework/vnIPC/wire.h"
#include "machine_root.h"
#include "vnLib/Values.h"

namespace {

using vnipc::Command;
using vnipc::DecodeCommand;
using vnipc::EncodeCommand;
using vnipc::EncodeNumber;

constexpr _TALGUID kId = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

std::string Header(uint32_t count) {
  return std::string(reinterpret_cast<const char*>(&kId), sizeof(kId)) + EncodeNumber(count);
}

TEST(IpcWireTest, CommandsRoundTrip) {
  const Command command{kId,
                        {{0, kValueDword, 7, {}},
                         {4, kValueString, 0, u"S-1-5\\Software"},
                         {6, kValueBool, 1, {}},
                         {1023, kValueString, 0, u""}}};
  const std::optional<std::string> payload = EncodeCommand(command);
  ASSERT_TRUE(payload);
  const std::optional<Command> decoded = DecodeCommand(*payload);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(IsEqualTALGUID(decoded->id, kId));
  ASSERT_EQ(decoded->elements.size(), 4u);
  EXPECT_EQ(decoded->elements[0].number, 7u);
  EXPECT_EQ(decoded->elements[1].text, u"S-1-5\\Software");
  EXPECT_EQ(decoded->elements[3].index, 1023u);
}

TEST(IpcWireTest, MalformedPayloadsAreRefused) {
  const std::string dword = EncodeNumber(0) + EncodeNumber(kValueDword) + EncodeNumber(7);
  const std::string refused[] = {
      "",
      Header(0).substr(0, 19),                                              // short header
      Header(1),                                                            // element missing
      Header(0) + "x",                                                      // trailing byte
      Header(65),                                                           // too many elements
      Header(1) + EncodeNumber(1024) + EncodeNumber(kValueDword) + EncodeNumber(1),  // index
      Header(1) + EncodeNumber(0) + EncodeNumber(13) + EncodeNumber(1),     // object type
      Header(1) + EncodeNumber(0) + EncodeNumber(kValueString) + EncodeNumber(4097),
      Header(1) + EncodeNumber(0) + EncodeNumber(kValueString) + EncodeNumber(2) + "ab",
      Header(1) + EncodeNumber(0) + EncodeNumber(kValueString) + EncodeNumber(0xFFFFFFFF),
      Header(2) + dword,
  };
  for (const std::string& payload : refused) {
    EXPECT_FALSE(DecodeCommand(payload)) << payload.size();
  }
  EXPECT_TRUE(DecodeCommand(Header(1) + dword));
  EXPECT_FALSE(EncodeCommand({kId, std::vector<vnipc::Element>(65)}));
  EXPECT_FALSE(EncodeCommand({kId, {{0, kValueString, 0, std::u16string(4097, u'x')}}}));
}

class IpcChannelPathTest : public vntest::MachineRootTest {};

TEST_F(IpcChannelPathTest, ChannelNamesArePlainFileNames) {
  EXPECT_EQ(vnipc::ChannelSocketPath(u"g_qtVistaProxyChannel"),
            machineRoot() / "runtime" / "ipc" / "g_qtVistaProxyChannel.sock");
  for (const char16_t* name : {u"", u".", u"..", u"a/b", u"a\\b", u"a b"}) {
    EXPECT_FALSE(vnipc::ChannelSocketPath(name));
  }
  EXPECT_FALSE(vnipc::ChannelSocketPath(std::u16string(65, u'a')));
}

}  // namespace

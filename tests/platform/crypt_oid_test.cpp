#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine_root.h"
#include "winplat/winplat.h"

namespace {

constexpr char kFunction[] = "CertDllVerifyRevocation";
constexpr char16_t kDefaultKey[] =
    u"Software\\Microsoft\\Cryptography\\OID\\EncodingType 1\\CertDllVerifyRevocation"
    u"\\DEFAULT";

class CryptOidTest : public vntest::MachineRootTest {
 protected:
  HCRYPTOIDFUNCSET set_ = CryptInitOIDFunctionSet(kFunction, 0);

  // The list size in characters, as a first call without a buffer gives it.
  DWORD ListSize() {
    DWORD size = 0xDEAD;
    EXPECT_TRUE(CryptGetDefaultOIDDllList(set_, X509_ASN_ENCODING, nullptr, &size));
    return size;
  }

  // The registered paths in order.
  std::vector<std::u16string> List() {
    std::u16string buffer(ListSize(), u'\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    EXPECT_TRUE(CryptGetDefaultOIDDllList(set_, X509_ASN_ENCODING, buffer.data(), &size));
    std::vector<std::u16string> entries;
    for (size_t start = 0; start < buffer.size() && buffer[start] != u'\0';) {
      const size_t end = buffer.find(u'\0', start);
      entries.push_back(buffer.substr(start, end - start));
      start = end + 1;
    }
    return entries;
  }
};

TEST_F(CryptOidTest, DefaultListKeepsOrderAndRefusesDuplicates) {
  ASSERT_NE(set_, nullptr);
  EXPECT_EQ(set_, CryptInitOIDFunctionSet(kFunction, 0));
  EXPECT_EQ(ListSize(), 0u);

  ASSERT_TRUE(CryptRegisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction,
                                              CRYPT_REGISTER_LAST_INDEX, u"/opt/a/cryptnet.dll"));
  ASSERT_TRUE(CryptRegisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction, 7,
                                              u"/opt/b/other.dll"));
  ASSERT_TRUE(CryptRegisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction, 0,
                                              u"/opt/qt/qtIEPlg.dll"));
  EXPECT_EQ(List(), (std::vector<std::u16string>{u"/opt/qt/qtIEPlg.dll", u"/opt/a/cryptnet.dll",
                                                 u"/opt/b/other.dll"}));
  // 19 + 19 + 16 characters with their terminators, and the closing empty string.
  EXPECT_EQ(ListSize(), 20u + 20u + 17u + 1u);

  SetLastError(0);
  EXPECT_FALSE(CryptRegisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction, 0,
                                               u"/OPT/QT/qtieplg.dll"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(List().size(), 3u);

  ASSERT_TRUE(CryptUnregisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction,
                                                u"/opt/a/CRYPTNET.dll"));
  EXPECT_EQ(List(), (std::vector<std::u16string>{u"/opt/qt/qtIEPlg.dll", u"/opt/b/other.dll"}));
  EXPECT_FALSE(CryptUnregisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction,
                                                 u"/opt/a/cryptnet.dll"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  std::u16string shortBuffer(5, u'x');
  DWORD size = 5;
  EXPECT_FALSE(
      CryptGetDefaultOIDDllList(set_, X509_ASN_ENCODING, shortBuffer.data(), &size));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(size, 20u + 17u + 1u);

  ASSERT_TRUE(CryptUnregisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction,
                                                u"/opt/qt/qtIEPlg.dll"));
  ASSERT_TRUE(CryptUnregisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction,
                                                u"/opt/b/other.dll"));
  EXPECT_EQ(ListSize(), 0u);
}

TEST_F(CryptOidTest, ListIsTheDllValueOfTheFunctionsDefaultKey) {
  ASSERT_TRUE(CryptRegisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction, 0, u"/x/a.dll"));
  ASSERT_TRUE(CryptRegisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction,
                                              CRYPT_REGISTER_LAST_INDEX, u"/x/b.dll"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDefaultKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0;
  char16_t data[32] = {};
  DWORD size = sizeof(data);
  ASSERT_EQ(RegQueryValueExW(key, u"dll", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(std::u16string(data, size / 2), std::u16string(u"/x/a.dll\0/x/b.dll\0", 19));

  // A key the registry refuses makes every call fail with its error.
  ASSERT_EQ(winplat::SetRegistryAccessDenied(HKEY_LOCAL_MACHINE, kDefaultKey, true),
            ERROR_SUCCESS);
  DWORD listSize = 0;
  EXPECT_FALSE(CryptGetDefaultOIDDllList(set_, X509_ASN_ENCODING, nullptr, &listSize));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CryptRegisterDefaultOIDFunction(X509_ASN_ENCODING, kFunction, 0, u"/x/c.dll"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace

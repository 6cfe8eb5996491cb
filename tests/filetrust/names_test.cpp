// X.509 names: building, copying, comparing AVA by AVA, and their RFC 2253 strings.
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "filetrust/distinguished_name.h"
#include "filetrust/errors.h"

namespace {

using NamePtr = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;

NamePtr toolkitName(const char* text, int type) {
  NamePtr name(X509_NAME_new(), X509_NAME_free);
  X509_NAME_add_entry_by_NID(name.get(), NID_organizationName, type,
                             reinterpret_cast<const unsigned char*>(text), -1, -1, 0);
  return name;
}

gfs::CDistinguishedName signerName() {
  gfs::CDistinguishedName name;
  name.addOrg(u"Test Maker");
  name.addOrgUnit(u"Unit One");
  name.addOrgUnit(u"Unit Two");
  name.addCommonName(u"Test Maker");
  return name;
}

TEST(DistinguishedName, KeepsAvasInOrder) {
  const gfs::CDistinguishedName name = signerName();
  EXPECT_EQ(name.length(), 4);
  EXPECT_EQ(name.getLdapNameString(), u"CN=Test Maker,OU=Unit Two,OU=Unit One,O=Test Maker");
  EXPECT_EQ(ASN1_STRING_type(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name.get(), 0))),
            V_ASN1_PRINTABLESTRING);

  gfs::CDistinguishedName copy(name);
  gfs::CDistinguishedName assigned;
  assigned.addCommonName(u"replaced");
  assigned = name;
  copy.clear();
  EXPECT_EQ(copy.length(), 0);
  EXPECT_EQ(assigned.getLdapNameString(), name.getLdapNameString());
  EXPECT_EQ(name.length(), 4) << "copies are independent";

  // A multi-valued RDN stays one RDN.
  NamePtr multi(X509_NAME_new(), X509_NAME_free);
  X509_NAME_add_entry_by_txt(multi.get(), "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("A"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(multi.get(), "OU", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("B"), -1, -1, -1);
  EXPECT_EQ(gfs::CDistinguishedName(multi.get()).getLdapNameString(), u"OU=B+O=A");
}

TEST(DistinguishedName, IncludesAllComparesIdentifierTypeAndBytes) {
  const gfs::CDistinguishedName full = signerName();
  gfs::CDistinguishedName subset;
  subset.addOrgUnit(u"Unit Two");
  subset.addOrg(u"Test Maker");
  gfs::CDistinguishedName otherCase;
  otherCase.addOrg(u"test maker");
  gfs::CDistinguishedName otherAttribute;
  otherAttribute.addCommonName(u"Unit One");
  const gfs::CDistinguishedName empty;
  const gfs::CDistinguishedName printable(toolkitName("Test Maker", V_ASN1_PRINTABLESTRING).get());
  const gfs::CDistinguishedName utf8(toolkitName("Test Maker", V_ASN1_UTF8STRING).get());

  EXPECT_TRUE(full.includesAll(full));
  EXPECT_TRUE(full.includesAll(empty));
  EXPECT_TRUE(empty.includesAll(empty));
  EXPECT_TRUE(full.includesAll(subset)) << "order does not matter";
  EXPECT_FALSE(subset.includesAll(full));
  EXPECT_FALSE(empty.includesAll(subset));
  EXPECT_FALSE(full.includesAll(otherCase));
  EXPECT_FALSE(full.includesAll(otherAttribute));
  EXPECT_TRUE(full.includesAll(printable));
  EXPECT_FALSE(full.includesAll(utf8)) << "string type counts";
}

TEST(DistinguishedName, TextConversions) {
  const gfs::CDistinguishedName utf8(toolkitName("Caf\xC3\xA9, \"Ltd\"", V_ASN1_UTF8STRING).get());
  EXPECT_EQ(utf8.getLdapNameString(), u"O=Caf\u00e9\\, \\\"Ltd\\\"");
  gfs::CDistinguishedName name;
  try {
    name.addOrg(u"bad\xD800");
    ADD_FAILURE() << "a lone surrogate has no UTF-8 form";
  } catch (const gfs::bad_data_error& e) {
    EXPECT_EQ(e.wideWhat(),
              u"CDistinguishedName::covertWideStringToType(): error translating Unicode name.");
  }
  EXPECT_EQ(name.length(), 0);
}

}  // namespace

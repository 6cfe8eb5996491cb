#include "filetrust/distinguished_name.h"

#include <openssl/bio.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <cstring>
#include <utility>

#include "filetrust/errors.h"
#include "filetrust/text_conversion.h"
#include "filetrust/toolkit_status.h"

namespace gfs {
namespace {

constexpr char16_t kCopyLabel[] = u"CDistinguishedName::copyNameToMember()";
constexpr char16_t kIncludesLabel[] = u"CDistinguishedName::includesAll()";
constexpr char16_t kLdapLabel[] = u"CDistinguishedName::getLdapNameString()";

bool sameBytes(const unsigned char* a, int aLength, const unsigned char* b, int bLength) {
  return aLength == bLength && (aLength == 0 || std::memcmp(a, b, aLength) == 0);
}

bool sameAva(const X509_NAME_ENTRY* a, const X509_NAME_ENTRY* b) {
  const ASN1_OBJECT* aId = X509_NAME_ENTRY_get_object(a);
  const ASN1_OBJECT* bId = X509_NAME_ENTRY_get_object(b);
  if (!sameBytes(OBJ_get0_data(aId), static_cast<int>(OBJ_length(aId)), OBJ_get0_data(bId),
                 static_cast<int>(OBJ_length(bId)))) {
    return false;
  }
  const ASN1_STRING* aValue = X509_NAME_ENTRY_get_data(a);
  const ASN1_STRING* bValue = X509_NAME_ENTRY_get_data(b);
  return ASN1_STRING_type(aValue) == ASN1_STRING_type(bValue) &&
         sameBytes(ASN1_STRING_get0_data(aValue), ASN1_STRING_length(aValue),
                   ASN1_STRING_get0_data(bValue), ASN1_STRING_length(bValue));
}

const X509_NAME_ENTRY* avaAt(const X509_NAME* name, int index, const char16_t* call) {
  const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, index);
  if (entry == nullptr) throwToolkitFailure(kIncludesLabel, call);
  return entry;
}

}  // namespace

CDistinguishedName::CDistinguishedName() : name_(X509_NAME_free, X509_NAME_new()) {
  if (!name_) {
    throwToolkitFailure(u"CDistinguishedName::CDistinguishedName()1", u"C_CreateNameObject");
  }
}

CDistinguishedName::CDistinguishedName(const X509_NAME* name) : name_(X509_NAME_free) {
  copyNameToMember(name);
}

CDistinguishedName::CDistinguishedName(const CDistinguishedName& other)
    : name_(X509_NAME_free) {
  copyNameToMember(other.get());
}

CDistinguishedName& CDistinguishedName::operator=(const CDistinguishedName& other) {
  if (this != &other) copyNameToMember(other.get());
  return *this;
}

// Builds the copy in a new name object first, so a failure leaves this name unchanged.
void CDistinguishedName::copyNameToMember(const X509_NAME* source) {
  CScopedHandle<X509_NAME> copy(X509_NAME_free, X509_NAME_new());
  if (!copy) throwToolkitFailure(kCopyLabel, u"C_CreateNameObject");
  const int count = X509_NAME_entry_count(source);
  int previousRdn = -1;
  for (int i = 0; i < count; ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(source, i);
    if (entry == nullptr) throwToolkitFailure(kCopyLabel, u"C_GetNameAVA");
    // An AVA of the same RDN as the one before joins it (multi-valued RDN).
    const int rdn = X509_NAME_ENTRY_set(entry);
    if (X509_NAME_add_entry(copy.get(), entry, -1, rdn == previousRdn ? -1 : 0) != 1) {
      throwToolkitFailure(kCopyLabel, u"C_AddNameAVA");
    }
    previousRdn = rdn;
  }
  name_ = std::move(copy);
}

void CDistinguishedName::addOrg(const std::u16string& value) {
  addAva(NID_organizationName, value, u"CDistinguishedName::addOrg()");
}

void CDistinguishedName::addOrgUnit(const std::u16string& value) {
  addAva(NID_organizationalUnitName, value, u"CDistinguishedName::addOrgUnit()");
}

void CDistinguishedName::addCommonName(const std::u16string& value) {
  addAva(NID_commonName, value, u"CDistinguishedName::addCommonName()");
}

void CDistinguishedName::addAva(int nid, const std::u16string& value, const char16_t* label) {
  const std::string bytes = covertWideStringToType(value);
  if (X509_NAME_add_entry_by_NID(name_.get(), nid, V_ASN1_PRINTABLESTRING,
                                 reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()), -1, 0) != 1) {
    throwToolkitFailure(label, u"C_AddNameAVA");
  }
}

std::u16string CDistinguishedName::getLdapNameString() const {
  CScopedHandle<BIO> text(BIO_free_all, BIO_new(BIO_s_mem()));
  // RFC 2253 order and escapes, with non-ASCII characters kept as UTF-8.
  if (!text || X509_NAME_print_ex(text.get(), name_.get(), 0,
                                  XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) {
    throwToolkitFailure(kLdapLabel, u"C_GetNameString()");
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(text.get(), &data);
  std::u16string wide;
  if (convertUtf8ToUtf16(data, static_cast<size_t>(length), wide) != kUtfOk) {
    throw bad_data_error(kLdapLabel, u"UTF8 to Unicode translation error.");
  }
  return wide;
}

int CDistinguishedName::length() const { return X509_NAME_entry_count(name_.get()); }

bool CDistinguishedName::includesAll(const CDistinguishedName& other) const {
  const int wanted = other.length();
  const int held = length();
  for (int i = 0; i < wanted; ++i) {
    const X509_NAME_ENTRY* ava = avaAt(other.get(), i, u"C_GetNameAVA()1");
    bool found = false;
    for (int k = 0; k < held && !found; ++k) {
      found = sameAva(ava, avaAt(get(), k, u"C_GetNameAVA()2"));
    }
    if (!found) return false;
  }
  return true;
}

void CDistinguishedName::clear() {
  for (int count = length(); count > 0; --count) {
    X509_NAME_ENTRY_free(X509_NAME_delete_entry(name_.get(), count - 1));
  }
}

std::string CDistinguishedName::covertWideStringToType(const std::u16string& value) {
  std::string utf8;
  if (convertUtf16ToUtf8(value, utf8) != kUtfOk) {
    throw bad_data_error(u"CDistinguishedName::covertWideStringToType()",
                         u"error translating Unicode name.");
  }
  return utf8;
}

}  // namespace gfs

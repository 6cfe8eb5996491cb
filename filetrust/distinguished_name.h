// CDistinguishedName is an X.509 name: an ordered list of attribute-value assertions
// (AVAs), each an attribute identifier, a string type and the value's bytes. Names are
// compared AVA by AVA on exactly those three, so letter case and string type count.
// A name object is used by one thread at a time.
#pragma once

#include <openssl/types.h>

#include <string>

#include "filetrust/scoped_handle.h"

namespace gfs {

class CDistinguishedName {
 public:
  // An empty name.
  CDistinguishedName();
  // A copy of a toolkit name, AVA by AVA.
  explicit CDistinguishedName(const X509_NAME* name);
  CDistinguishedName(const CDistinguishedName& other);
  CDistinguishedName& operator=(const CDistinguishedName& other);

  // Appends organizationName = value as a PrintableString of the value's UTF-8 bytes.
  void addOrg(const std::u16string& value);
  // Appends organizationalUnitName = value, likewise.
  void addOrgUnit(const std::u16string& value);
  // Appends commonName = value, likewise.
  void addCommonName(const std::u16string& value);
  // The name as an RFC 2253 string.
  std::u16string getLdapNameString() const;
  // The number of AVAs.
  int length() const;
  // True when every AVA of other occurs in this name (same identifier, type and bytes).
  bool includesAll(const CDistinguishedName& other) const;
  // Removes every AVA.
  void clear();
  // The toolkit name, valid while this object lives.
  const X509_NAME* get() const { return name_.get(); }

  // value in UTF-8, as the name's AVAs store it.
  static std::string covertWideStringToType(const std::u16string& value);

 private:
  void copyNameToMember(const X509_NAME* source);
  void addAva(int nid, const std::u16string& value, const char16_t* label);

  CScopedHandle<X509_NAME> name_;
};

}  // namespace gfs

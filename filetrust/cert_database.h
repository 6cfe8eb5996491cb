// CCertDatabase is a bound in-memory certificate database: its trust anchors, which only
// trusted roots enter, and further certificates that may complete a path but never end
// one, such as those a signature carries. Paths are built from it by the toolkit's PKIX
// rules (links, CA flags, path lengths, critical extensions) without validity times,
// purposes or strictness checks, which the component judges itself; the path of each
// certificate is built once and kept until the database changes. One thread at a time.
#pragma once

#include <openssl/types.h>
#include <openssl/x509.h>

#include <map>

#include "filetrust/cert_list.h"
#include "filetrust/scoped_handle.h"

namespace gfs {

// A certificate path, or the toolkit's verdict why there is none.
struct CCertPath {
  // Leaf first, trust anchor last; empty when no path was found.
  CScopedHandle<STACK_OF(X509)> certificates;
  // X509_V_OK, or the toolkit's X509_V_ERR_* code.
  int verdict;
};

class CCertDatabase {
 public:
  // An empty database; securitylib_error when the toolkit cannot make one.
  CCertDatabase();
  CCertDatabase(CCertDatabase&&) = default;
  CCertDatabase& operator=(CCertDatabase&&) = default;

  // Makes every certificate of roots a trust anchor, in list order.
  void addAnchors(const CCertList& roots);
  // Adds certificates (null: none) as path candidates, never as anchors.
  void addCandidates(const STACK_OF(X509) * certificates);
  // True when a candidate is the very certificate given (the same DER).
  bool holds(const X509* certificate) const;
  // The path from certificate to a trust anchor within the toolkit context (null: the
  // default one); valid until the database changes.
  const CCertPath& buildPath(OSSL_LIB_CTX* context, X509* certificate) const;

 private:
  CScopedHandle<X509_STORE> anchors_;
  CScopedHandle<STACK_OF(X509)> candidates_;
  // The paths built since the database last changed, by certificate.
  mutable std::map<const X509*, CCertPath> paths_;
};

}  // namespace gfs

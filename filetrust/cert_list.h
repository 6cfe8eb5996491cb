// CCertList is a toolkit list of certificates, such as the trust manager's trusted roots.
// It holds its own reference to each certificate added, inserts them into a certificate
// store, and hands entries out as borrowed CCert objects that are valid while the list
// lives. One thread at a time.
#pragma once

#include <openssl/x509.h>

#include "filetrust/certificate.h"
#include "filetrust/scoped_handle.h"

namespace gfs {

class CCertList {
 public:
  // An empty list.
  CCertList();
  CCertList(const CCertList&) = delete;
  CCertList& operator=(const CCertList&) = delete;

  // Appends certificate (the list takes its own reference).
  void addCert(const CCert& certificate);
  // Inserts every certificate into database, in list order; the first failure ends it.
  void addToDatabase(X509_STORE* database) const;
  // The number of certificates.
  int length() const;
  // Certificate index, borrowed from the list.
  CCert getEntry(int index) const;
  // The toolkit list.
  STACK_OF(X509)* get() const { return list_.get(); }

 private:
  CScopedHandle<STACK_OF(X509)> list_;
};

}  // namespace gfs

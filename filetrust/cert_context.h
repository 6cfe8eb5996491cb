// CCertContext is the certificate toolkit's context of one trust manager: a library
// context of its own, and the names of the two in-memory databases that signature
// verification binds ("memory database" for the trusted roots and the message's
// certificates, "LOTS memory database" for a list of trusted signers). Used by the one
// thread that owns the trust manager.
#pragma once

#include <openssl/types.h>

#include <string>

#include "filetrust/cert_database.h"
#include "filetrust/scoped_handle.h"

namespace gfs {

class CCertContext {
 public:
  // Names the two databases, then starts the toolkit (init).
  CCertContext();
  CCertContext(const CCertContext&) = delete;
  CCertContext& operator=(const CCertContext&) = delete;

  // Starts the toolkit with a library context of its own; securitylib_error when it
  // cannot.
  void init();
  // Binds a new, empty in-memory database named storeName.
  CCertDatabase bindDatabase(const std::u16string& storeName) const;
  // "memory database".
  const std::u16string& databaseName() const { return databaseName_; }
  // "LOTS memory database".
  const std::u16string& lotsDatabaseName() const { return lotsDatabaseName_; }
  // The toolkit's library context.
  OSSL_LIB_CTX* get() const { return toolkit_.get(); }

 private:
  std::u16string databaseName_;
  std::u16string lotsDatabaseName_;
  CScopedHandle<OSSL_LIB_CTX> toolkit_;
};

}  // namespace gfs

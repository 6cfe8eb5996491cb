// CCertContext is the certificate toolkit's context of one trust manager: the component's
// library context, and the names of the two in-memory databases that signature
// verification binds ("memory database" for the trusted roots and the message's
// certificates, "LOTS memory database" for a list of trusted signers). The library
// context is one for the whole process, made by the first manager, so that the toolkit's
// decoders and algorithms are looked up once, not by every manager; it is safe for
// concurrent use. A CCertContext is used by the one thread that owns the trust manager.
#pragma once

#include <openssl/types.h>

#include <string>

#include "filetrust/cert_database.h"

namespace gfs {

class CCertContext {
 public:
  // Names the two databases, then starts the toolkit (init).
  CCertContext();
  CCertContext(const CCertContext&) = delete;
  CCertContext& operator=(const CCertContext&) = delete;

  // Takes the component's library context, making it when it is the first;
  // securitylib_error when it cannot be made.
  void init();
  // Binds a new, empty in-memory database named storeName.
  CCertDatabase bindDatabase(const std::u16string& storeName) const;
  // "memory database".
  const std::u16string& databaseName() const { return databaseName_; }
  // "LOTS memory database".
  const std::u16string& lotsDatabaseName() const { return lotsDatabaseName_; }
  // The toolkit's library context.
  OSSL_LIB_CTX* get() const { return toolkit_; }

 private:
  std::u16string databaseName_;
  std::u16string lotsDatabaseName_;
  // Borrowed from the process-wide holder.
  OSSL_LIB_CTX* toolkit_ = nullptr;
};

}  // namespace gfs

#include "filetrust/cert_context.h"

#include <openssl/crypto.h>

#include "filetrust/errors.h"
#include "filetrust/text_conversion.h"
#include "filetrust/toolkit_status.h"

namespace gfs {

CCertContext::CCertContext()
    : databaseName_(u"memory database"),
      lotsDatabaseName_(u"LOTS memory database"),
      toolkit_(OSSL_LIB_CTX_free) {
  init();
}

void CCertContext::init() {
  toolkit_.reset(OSSL_LIB_CTX_new());
  if (!toolkit_) throwToolkitFailure(u"CCertContext::init()", u"C_InitializeCertC()");
}

CCertDatabase CCertContext::bindDatabase(const std::u16string& storeName) const {
  // OpenSSL's stores have no names; the name must still convert as a binding takes it.
  std::string multiByte;
  if (convertUtf16ToUtf8(storeName, multiByte) != kUtfOk) {
    throw gfsruntime_error(u"CCertContext::bindDatabase()",
                           u"could not convert strStoreName to multibyte.");
  }
  return CCertDatabase();
}

}  // namespace gfs

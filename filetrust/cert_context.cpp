#include "filetrust/cert_context.h"

#include <openssl/crypto.h>

#include "filetrust/errors.h"
#include "filetrust/scoped_handle.h"
#include "filetrust/text_conversion.h"
#include "filetrust/toolkit_status.h"

namespace gfs {

namespace {

// The component's library context, made on first use and freed when the component's
// module goes; null when it could not be made.
OSSL_LIB_CTX* sharedToolkit() {
  static const CScopedHandle<OSSL_LIB_CTX> toolkit(OSSL_LIB_CTX_free, OSSL_LIB_CTX_new());
  return toolkit.get();
}

}  // namespace

CCertContext::CCertContext()
    : databaseName_(u"memory database"), lotsDatabaseName_(u"LOTS memory database") {
  init();
}

void CCertContext::init() {
  toolkit_ = sharedToolkit();
  if (toolkit_ == nullptr) throwToolkitFailure(u"CCertContext::init()", u"C_InitializeCertC()");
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

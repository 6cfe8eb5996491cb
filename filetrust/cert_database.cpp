/*
 * Keeps trusted roots in an OpenSSL store and other certificates in a separate stack, and builds
 * paths from a certificate through the stack to a root. Results, failures included, are remembered
 * in paths_ until either set grows. Certificates should be added before paths are asked for, as
 * each addition discards the results.
 */
#include "filetrust/cert_database.h"

#include <openssl/x509_vfy.h>

#include "filetrust/errors.h"
#include "filetrust/toolkit_status.h"

namespace gfs {
namespace {

void freeCertificates(STACK_OF(X509) * certificates) { sk_X509_pop_free(certificates, X509_free); }

// The path from certificate to one of anchors, through candidates.
CCertPath findPath(OSSL_LIB_CTX* context, X509_STORE* anchors, STACK_OF(X509) * candidates,
                   X509* certificate) {
  // Starts with the out-of-memory verdict, so each early return, and a chain that cannot be
  // copied, reports a failure and not a path.
  CCertPath path{CScopedHandle<STACK_OF(X509)>(freeCertificates), X509_V_ERR_OUT_OF_MEM};
  const CScopedHandle<X509_STORE_CTX> builder(X509_STORE_CTX_free,
                                              X509_STORE_CTX_new_ex(context, nullptr));
  if (!builder || X509_STORE_CTX_init(builder.get(), anchors, certificate, candidates) != 1) {
    discardToolkitErrors();
    return path;
  }
  // Validity is judged at the signing time, never now, by the caller.
  X509_STORE_CTX_set_flags(builder.get(), X509_V_FLAG_NO_CHECK_TIME);
  if (X509_verify_cert(builder.get()) == 1) {
    // get1 gives a chain with its own references, which outlives the builder freed on return.
    path.certificates.reset(X509_STORE_CTX_get1_chain(builder.get()));
    if (path.certificates) path.verdict = X509_V_OK;
  } else {
    path.verdict = X509_STORE_CTX_get_error(builder.get());
  }
  discardToolkitErrors();
  return path;
}

}  // namespace

CCertDatabase::CCertDatabase()
    : anchors_(X509_STORE_free, X509_STORE_new()),
      candidates_(freeCertificates, sk_X509_new_null()) {
  if (!anchors_ || !candidates_) {
    throwToolkitFailure(u"CCertContext::bindDatabase()", u"C_BindService()");
  }
}

void CCertDatabase::addAnchors(const CCertList& roots) {
  // A new root may complete a path that failed before, so remembered verdicts no longer hold.
  // References returned by buildPath end here too.
  paths_.clear();
  roots.addToDatabase(anchors_.get());
}

void CCertDatabase::addCandidates(const STACK_OF(X509) * certificates) {
  paths_.clear();
  // A null stack counts as -1 and adds nothing.
  for (int i = 0; i < sk_X509_num(certificates); ++i) {
    X509* certificate = sk_X509_value(certificates, i);
    // The extra reference lets the database keep the certificate after the caller frees its stack.
    if (X509_add_cert(candidates_.get(), certificate, X509_ADD_FLAG_UP_REF) != 1) {
      throwToolkitFailure(u"CCertList::addToDatabase()3", u"C_InsertCert()");
    }
  }
}

// Searches the candidates alone; a certificate added only as a root is not found.
bool CCertDatabase::holds(const X509* certificate) const {
  for (int i = 0; i < sk_X509_num(candidates_.get()); ++i) {
    if (X509_cmp(sk_X509_value(candidates_.get(), i), certificate) == 0) return true;
  }
  return false;
}

const CCertPath& CCertDatabase::buildPath(OSSL_LIB_CTX* context, X509* certificate) const {
  // The key is the pointer, not the content: an equal certificate in another object gets a path of
  // its own.
  auto built = paths_.find(certificate);
  if (built == paths_.end()) {
    built = paths_.emplace(certificate, findPath(context, anchors_.get(), candidates_.get(),
                                                 certificate)).first;
  }
  return built->second;
}

}  // namespace gfs

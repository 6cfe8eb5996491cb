#include "filetrust/cert_list.h"

#include "filetrust/errors.h"
#include "filetrust/toolkit_status.h"

namespace gfs {
namespace {

void freeCertificates(STACK_OF(X509) * list) { sk_X509_pop_free(list, X509_free); }

}  // namespace

CCertList::CCertList() : list_(freeCertificates, sk_X509_new_null()) {
  if (!list_) throwToolkitFailure(u"CList::createList()", u"C_CreateListObject()");
}

void CCertList::addCert(const CCert& certificate) {
  constexpr char16_t kLabel[] = u"CCertList::addCert()";
  X509* added = certificate.get();
  if (added == nullptr) throw no_value_error(kLabel, u"certificate not set.");
  if (X509_up_ref(added) != 1) throwToolkitFailure(kLabel, u"C_AddCertToList()");
  if (sk_X509_push(list_.get(), added) <= 0) {
    X509_free(added);
    throwToolkitFailure(kLabel, u"C_AddCertToList()");
  }
}

void CCertList::addToDatabase(X509_STORE* database) const {
  for (int i = 0; i < length(); ++i) {
    if (X509_STORE_add_cert(database, sk_X509_value(list_.get(), i)) != 1) {
      throwToolkitFailure(u"CCertList::addToDatabase()3", u"C_InsertCert()");
    }
  }
}

int CCertList::length() const { return sk_X509_num(list_.get()); }

CCert CCertList::getEntry(int index) const {
  if (index < 0 || index >= length()) {
    throw securitylib_error(u"CList::getEntry()", u"C_GetListObjectEntry()", 0);
  }
  return CCert(sk_X509_value(list_.get(), index));
}

}  // namespace gfs

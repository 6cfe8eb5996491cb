// The signers of a verified message as the server hands them out: a Signers collection
// numbered from 1, each Signer with its Certificate. Each object keeps its own reference
// to the certificates; one thread at a time per object.
#pragma once

#include <vector>

#include "openssl_ptr.h"
#include "winplat/capicom.h"

namespace capicom {

// Makes the collection of the signers whose certificates are given, in order.
HRESULT MakeSigners(std::vector<SharedCertificate> certificates, ISigners** out);

}  // namespace capicom

// The "CAPICOM.SignedData" object: verifies an attached-content PKCS #7 SignedData given
// as base64 text, then describes the message it verified (its content and signers).
// One thread at a time per object.
#pragma once

#include "winplat/capicom.h"

namespace capicom {

// Makes a SignedData object and stores its interface iid in *out.
HRESULT MakeSignedData(REFIID iid, void** out);

}  // namespace capicom

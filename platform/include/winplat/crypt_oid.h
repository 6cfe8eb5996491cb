// CryptoAPI's lists of default modules of an OID function, per encoding type, kept in
// the registry as Windows keeps them: HKEY_LOCAL_MACHINE "Software\Microsoft\Cryptography
// \OID\EncodingType <n>\<function>\DEFAULT", REG_MULTI_SZ value "Dll", in order. Each
// change is one transaction of the registry, so concurrent registrations lose nothing.
// Failures return FALSE with the reason in GetLastError. Any thread may call.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

using HCRYPTOIDFUNCSET = void*;

// Encoding types; only the certificate encoding (the low 16 bits) selects the list.
constexpr DWORD X509_ASN_ENCODING = 0x00000001;
constexpr DWORD PKCS_7_ASN_ENCODING = 0x00010000;

// Positions of CryptRegisterDefaultOIDFunction.
constexpr DWORD CRYPT_REGISTER_FIRST_INDEX = 0;
constexpr DWORD CRYPT_REGISTER_LAST_INDEX = 0xFFFFFFFF;

// The function set of an OID function name; the same handle for the same name, valid
// for the life of the process. Null (87) for a null name.
WINPLAT_API HCRYPTOIDFUNCSET CryptInitOIDFunctionSet(const char* funcName, DWORD flags);

// The function's default module list: zero-terminated paths followed by an empty one.
// *dllListLength is in characters, closing empty string included, and is 0 when nothing
// is registered. A null dllList asks for the size; a short one fails with 234 and the
// size needed.
WINPLAT_API BOOL CryptGetDefaultOIDDllList(HCRYPTOIDFUNCSET funcSet, DWORD encodingType,
                                           WCHAR* dllList, DWORD* dllListLength);

// Inserts dll at index (CRYPT_REGISTER_LAST_INDEX or beyond the end: last). A path
// already listed (compared without regard to case) fails with 80, the list unchanged.
WINPLAT_API BOOL CryptRegisterDefaultOIDFunction(DWORD encodingType, const char* funcName,
                                                 DWORD index, const WCHAR* dll);

// Removes dll (compared without regard to case) from the list; 2 when it is not listed.
WINPLAT_API BOOL CryptUnregisterDefaultOIDFunction(DWORD encodingType,
                                                   const char* funcName, const WCHAR* dll);

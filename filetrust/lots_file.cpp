/*
 * Loads a signed list and replaces its raw text by the verified message inside. The file holds a
 * 7-byte label, a version, a length and then the content. read checks these in order, stores the
 * content as a BSTR and calls verifyContent, which creates the CAPICOM object and passes it to
 * readVerifiedMessage. Failures of the format or the verification leave as lotsfile_error with a
 * numeric code that tells the step.
 */
#include "filetrust/lots_file.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "filetrust/errors.h"
#include "filetrust/text_conversion.h"
#include "winplat/com.h"
#include "winplat/files.h"
#include "winplat/handles.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

namespace gfs {
namespace {

constexpr char kMagic[] = "TALLOTS";
// Leaves out the terminating zero of kMagic, which the file does not store.
constexpr size_t kMagicLength = 7;
constexpr uint32_t kHighestVersion = 0x00010000;
// Bounds the allocation that the file's own length field asks for: 0x500000 is 5,242,880 bytes.
constexpr uint32_t kLongestContent = 0x500000;

[[noreturn]] void fail(uint32_t code, const char* text) { throw lotsfile_error(text, code, 0, 0); }

// Closes a file handle of the platform when it goes.
class ScopedFile {
 public:
  explicit ScopedFile(HANDLE handle) : handle_(handle) {}
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  ~ScopedFile() {
    if (isOpen()) CloseHandle(handle_);
  }

  // CreateFileA reports failure as INVALID_HANDLE_VALUE, not as null, so both are tested.
  bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  // Reads exactly size bytes; a short read at the end of the file counts as a failure.
  bool read(void* buffer, DWORD size) const {
    DWORD got = 0;
    return ReadFile(handle_, buffer, size, &got, nullptr) && got == size;
  }
  bool readUint32(uint32_t& value) const {
    uint8_t bytes[4];
    if (!read(bytes, sizeof bytes)) return false;
    // The least significant byte comes first: 00 00 01 00 gives 0x00010000, the highest version
    // accepted. Widening to uint32_t before the shift keeps a top byte of 0x80 or more out of the
    // sign bit of an int.
    value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
            uint32_t{bytes[3]} << 24;
    return true;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The reason text of a failed verification.
std::string reasonFor(HRESULT result) {
  if (result == CERT_E_UNTRUSTEDROOT) {
    return "The signer does not chain to a trusted root certificate!";
  }
  return winplat::WideToUtf8(winplat::ResultMessageText(result));
}

}  // namespace

CLotsFile::CLotsFile(const std::u16string& fileName) : fileName_(fileName) {}

void CLotsFile::read() {
  std::string path;
  if (convertUtf16ToUtf8(fileName_, path) != kUtfOk) throw std::invalid_argument("");
  std::vector<char> content;
  {
    // Share mode 0 asks for exclusive use while the file is read. The enclosing block closes the
    // handle before verification begins.
    const ScopedFile file(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) fail(10002, "Failed opening LOTS file");
    // INVALID_FILE_SIZE can also be the low half of a real size, so only the last error tells a
    // failure, and a stale one must be cleared first.
    SetLastError(NO_ERROR);
    if (GetFileSize(file.get(), nullptr) == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
      fail(10003, "Failed to determine size of LOTS file");
    }
    char magic[kMagicLength];
    if (!file.read(magic, kMagicLength)) fail(10004, "Failed reading LOTS file version label");
    if (std::memcmp(magic, kMagic, kMagicLength) != 0) fail(10005, "Not a LOTS file");
    uint32_t version = 0;
    if (!file.readUint32(version)) fail(10006, "Failed reading LOTS file version number");
    if (version > kHighestVersion) fail(10007, "File format not supported");
    uint32_t length = 0;
    if (!file.readUint32(length)) fail(10008, "Failed reading LOTS file data length");
    if (length > kLongestContent) fail(10017, "Invalid LOTS content length");
    // The extra byte stays zero and ends the text for the conversion below: a length of 5 makes 6
    // bytes.
    content.assign(size_t{length} + 1, 0);
    if (!file.read(content.data(), length)) fail(10008, "Failed reading LOTS file");
  }
  // The content is narrow text: it ends at its first zero byte.
  const std::u16string text = winplat::CodePageToWide(content.data(), CP_ACP);
  content_ = winplat::Bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
  if (content_.get() == nullptr) throw std::bad_alloc();
  verifyContent();
}

void CLotsFile::verifyContent() {
  // A stored length of 0, or content whose first byte is zero, ends here.
  if (SysStringLen(content_.get()) == 0) fail(10000, "LOTS content is empty");
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(kSignedDataProgId, &clsid))) {
    fail(11000, "Failed retrieving interface to 'CAPICOM.SignedData'");
  }
  winplat::ComPtr<IUnknown> object;
  winplat::ComPtr<ISignedData> signedData;
  // The object is created as a plain IUnknown and brought to the running state by OleRun before it
  // is asked for ISignedData.
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.outVoid())) ||
      !object || FAILED(OleRun(object.get())) ||
      FAILED(object->QueryInterface(IID_ISignedData, signedData.outVoid()))) {
    fail(11001, "Failed creating instance of 'CAPICOM.SignedData'");
  }
  const HRESULT result = readVerifiedMessage(*signedData.get());
  if (FAILED(result)) {
    throw lotsfile_error("Can't verify LOTS; " + reasonFor(result), 10014, 0,
                         static_cast<uint32_t>(result));
  }
}

HRESULT CLotsFile::readVerifiedMessage(ISignedData& signedData) {
  // VARIANT_FALSE says the signature is not detached: the signed message travels inside the text.
  // The later steps run only while result is a success, so the first failure is the one returned.
  HRESULT result =
      signedData.Verify(content_.get(), VARIANT_FALSE, CAPICOM_VERIFY_SIGNATURE_AND_CERTIFICATE);
  winplat::ComPtr<ISigners> signers;
  if (SUCCEEDED(result)) result = signedData.get_Signers(signers.out());
  LONG count = 0;
  if (SUCCEEDED(result)) result = signers ? signers->get_Count(&count) : E_POINTER;
  if (FAILED(result)) return result;
  // Thrown directly with its own code, unlike the failures returned to verifyContent, which become
  // 10014.
  if (count <= 0) fail(10001, "No valid signers found");

  winplat::Variant item;
  // The collection counts from 1; the name is taken from this first signer alone.
  result = signers->get_Item(1, item.get());
  // punkVal may be read only from a variant of type VT_UNKNOWN, so other types are converted in
  // place first.
  if (SUCCEEDED(result) && item->vt != VT_UNKNOWN) {
    result = VariantChangeType(item.get(), item.get(), 0, VT_UNKNOWN);
  }
  winplat::ComPtr<ISigner> signer;
  if (SUCCEEDED(result)) {
    result = item->punkVal != nullptr ? item->punkVal->QueryInterface(IID_ISigner, signer.outVoid())
                                      : E_POINTER;
  }
  winplat::ComPtr<ICertificate> certificate;
  if (SUCCEEDED(result)) result = signer->get_Certificate(certificate.out());
  winplat::Bstr name;
  if (SUCCEEDED(result)) {
    result = certificate ? certificate->get_SubjectName(name.out()) : E_POINTER;
  }
  winplat::Bstr content;
  if (SUCCEEDED(result)) result = signedData.get_Content(content.out());
  if (FAILED(result)) return result;
  // Both members change only after every step has succeeded; a failure leaves the previous signer
  // name and the raw content.
  signerName_ = std::move(name);
  content_ = std::move(content);
  return S_OK;
}

}  // namespace gfs

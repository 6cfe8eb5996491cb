// The exceptions of the file-trust component. Every failure of the component is thrown as
// one kind of gfs::gfsruntime_error, whose wide message starts with the failing operation's
// label; the reader of the list-of-trusted-signers file throws lotsfile_error instead.
// An exception object belongs to the thread that caught it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace gfs {

class gfsruntime_error : public std::runtime_error {
 public:
  // The message is the text itself.
  explicit gfsruntime_error(const std::u16string& text);
  // The message is label + ": " + text.
  gfsruntime_error(const std::u16string& label, const std::u16string& text);
  // The message is label + ": " + text + " failed: 0x" + status in lowercase hex.
  gfsruntime_error(const std::u16string& label, const std::u16string& text, uint32_t status);
  gfsruntime_error(const gfsruntime_error&) = default;
  gfsruntime_error& operator=(const gfsruntime_error&) = default;
  ~gfsruntime_error() override;

  // The message in the current locale's multibyte form, at most 511 bytes; made once.
  const char* what() const noexcept override;
  // The message as it was built.
  virtual const std::u16string& wideWhat() const noexcept;

 private:
  std::u16string wideMessage_;
  // Narrow copy of wideMessage_, made by the first what().
  mutable std::string narrowMessage_;
};

// The kinds of failure; each adds nothing but its type.
class file_not_trusted_error : public gfsruntime_error {
 public:
  using gfsruntime_error::gfsruntime_error;
};
class bad_data_error : public gfsruntime_error {
 public:
  using gfsruntime_error::gfsruntime_error;
};
class securitylib_error : public gfsruntime_error {
 public:
  using gfsruntime_error::gfsruntime_error;
};
class no_value_error : public gfsruntime_error {
 public:
  using gfsruntime_error::gfsruntime_error;
};
class file_io_error : public gfsruntime_error {
 public:
  using gfsruntime_error::gfsruntime_error;
};
class bad_sig_error : public gfsruntime_error {
 public:
  using gfsruntime_error::gfsruntime_error;
};
class bad_chain_error : public gfsruntime_error {
 public:
  using gfsruntime_error::gfsruntime_error;
};
class signer_not_in_lots_error : public gfsruntime_error {
 public:
  using gfsruntime_error::gfsruntime_error;
};
class bad_cert_error : public gfsruntime_error {
 public:
  using gfsruntime_error::gfsruntime_error;
};
// Caught by callers; nothing in the component throws it.
class file_expired_error : public gfsruntime_error {
 public:
  using gfsruntime_error::gfsruntime_error;
};

}  // namespace gfs

// A failure of the list-of-trusted-signers reader: a narrow message, its code and two
// further values (0 unless the code says otherwise).
class lotsfile_error : public std::runtime_error {
 public:
  lotsfile_error(const std::string& message, uint32_t code, uint32_t value1, uint32_t value2);

  // The reader's code for the failure (10000 and up).
  uint32_t code() const noexcept { return code_; }
  // The first further value.
  uint32_t value1() const noexcept { return value1_; }
  // The second further value.
  uint32_t value2() const noexcept { return value2_; }

 private:
  uint32_t code_;
  uint32_t value1_;
  uint32_t value2_;
};

// SignedFolder serves the files of a content folder from a RatingsServer as the ratings
// server serves configuration files: each regular file under its name, with
// "<name>.grd", its guard file, and "<name>.sig", the guard's detached signature, both
// made with the test signing kit from the file's bytes when they are asked for, so the
// three always agree. "@PORT@" in a file stands for the server's port. A fault switched on
// for one file makes its answers go wrong as a broken or hostile server's would. Any
// thread; a change applies to the next request.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "ratings_server.h"
#include "test_pki.h"

namespace ratingsserver {

class SignedFolder {
 public:
  enum class Fault {
    kNone,
    kChangedAfterSigning,  // the file's bytes differ from those its guard lists
    kLookAlikeSigner,      // signed by a chain of the same names and other keys
    kNotPkcs7              // a signature that is no PKCS #7 message
  };

  // Serves every regular file of `folder` from `server`, signed by the signer of
  // `chain`, which was made with `names`.
  SignedFolder(RatingsServer& server, std::filesystem::path folder,
               const testpki::ChainNames& names, testpki::Chain chain);

  void SetFault(const std::string& name, Fault fault);

 private:
  // The file's bytes as served (with the port put in), empty when it cannot be read.
  std::string Bytes(const std::string& name) const;
  Fault FaultOf(const std::string& name) const;
  void Serve(const std::string& name);

  RatingsServer& server_;
  const std::filesystem::path folder_;
  const testpki::Chain chain_;
  const testpki::Chain lookAlike_;
  mutable std::mutex lock_;
  std::map<std::string, Fault> faults_;  // guarded by lock_
};

}  // namespace ratingsserver

/*
 * The constructor registers three handlers for each file: content, guard and signature. Each
 * handler reads the file again for every request, so an edit on disk shows in the next answer, and
 * the faults are looked up at that time too, under lock_. The handlers hold a pointer to this
 * object, so it must live as long as the server can call them.
 */
#include "signed_folder.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "guarded_files.h"

namespace ratingsserver {
namespace {

constexpr char kPortMark[] = "@PORT@";

}  // namespace

SignedFolder::SignedFolder(RatingsServer& server, std::filesystem::path folder,
                           const testpki::ChainNames& names, testpki::Chain chain)
    : server_(server),
      folder_(std::move(folder)),
      chain_(std::move(chain)),
      lookAlike_(testpki::makeChain(names, testpki::freshKeys())) {
  // The folder is listed once: a file added later is not served, and subfolders are skipped.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    if (entry.is_regular_file()) Serve(entry.path().filename().string());
  }
}

void SignedFolder::SetFault(const std::string& name, Fault fault) {
  std::lock_guard<std::mutex> hold(lock_);
  faults_[name] = fault;
}

SignedFolder::Fault SignedFolder::FaultOf(const std::string& name) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = faults_.find(name);
  return found == faults_.end() ? Fault::kNone : found->second;
}

std::string SignedFolder::Bytes(const std::string& name) const {
  // Binary mode keeps line ends as they are on disk, so the guard describes the exact bytes.
  std::ifstream file(folder_ / name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string port = std::to_string(server_.port());
  // The search goes on behind the inserted port: with port 8080, "a@PORT@b" becomes "a8080b" and
  // the next search starts at 5.
  for (size_t mark = bytes.find(kPortMark); mark != std::string::npos;
       mark = bytes.find(kPortMark, mark + port.size())) {
    bytes.replace(mark, sizeof kPortMark - 1, port);
  }
  return bytes;
}

void SignedFolder::Serve(const std::string& name) {
  const std::string path = "/" + name;
  server_.SetHandler(path, [this, name](const httplib::Request&, httplib::Response& response) {
    std::string bytes = Bytes(name);
    // Changed only in this answer; the other two handlers use Bytes directly, so guard and
    // signature still agree with each other.
    if (FaultOf(name) == Fault::kChangedAfterSigning) bytes += "\n// changed after signing";
    response.set_content(bytes, "application/octet-stream");
  });
  server_.SetHandler(path + ".grd", [this, name](const httplib::Request&,
                                                 httplib::Response& response) {
    response.set_content(testpki::guardFor(name, Bytes(name)), "text/plain");
  });
  server_.SetHandler(path + ".sig", [this, name](const httplib::Request&,
                                                 httplib::Response& response) {
    const Fault fault = FaultOf(name);
    if (fault == Fault::kNotPkcs7) {
      response.set_content("not a signature", "application/octet-stream");
      return;
    }
    // The look-alike chain is made once, in the constructor, so the signatures of all files with
    // this fault come from the same keys.
    const testpki::Chain& signer = fault == Fault::kLookAlikeSigner ? lookAlike_ : chain_;
    const std::vector<uint8_t> signature =
        testpki::signGuard(testpki::guardFor(name, Bytes(name)), signer);
    response.set_content(std::string(signature.begin(), signature.end()),
                         "application/pkcs7-signature");
  });
}

}  // namespace ratingsserver

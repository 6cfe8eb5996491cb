#include "rules/io/rule_line.h"
#include "rules/io/rule_readers.h"
#include "rules/text_helpers.h"

namespace rules {
namespace {

// The trusted-domain block being read. Each block starts with a fresh record and no name,
// so a block without its "<Domain>" line never replaces the record of the block before.
class TrustedDomainLines {
 public:
  explicit TrustedDomainLines(Configuration& configuration) : configuration_(configuration) {}

  bool OnLine(const RuleLine& line) {
    const std::string_view tag = line.tag;
    if (tag == "<Trusted.Domain>") {
      domainName_.clear();
      record_ = TrustedDomainInfo();
      notTrusted_ = false;
      return true;
    }
    if (tag == "</Trusted.Domain>") {
      record_.NT = !notTrusted_;
      configuration_.TrustedDomains.insert_or_assign(domainName_, record_);
      return true;
    }
    // Every other tag reads a value; an empty one is ignored.
    if (line.value.empty()) return true;
    if (tag == "<Domain>") {
      domainName_ = AnsiToWide(line.value);
      return AddDomainEntry(domainName_);
    }
    if (tag == "<CN>") {
      record_.CN = DecodeText(line.value);
    } else if (tag == "<CT>") {
      SplitAt(DecodeText(line.value), record_.CT, u'^');
    } else if (tag == "<UT>") {
      SplitAt(DecodeText(line.value), record_.UT, u'^');
    } else if (tag == "<TT>") {
      SplitAt(DecodeText(line.value), record_.TT, u'^');
    } else if (tag == "<DT>") {
      SplitAt(AnsiToWide(line.value), record_.DT, u'^');
      // Every DT item of the block so far, earlier lines' included, is indexed again.
      for (const std::u16string& item : record_.DT) {
        if (!AddDomainEntry(item)) return false;
      }
    } else if (tag == "<NT>") {
      if (line.value == "No") notTrusted_ = true;
    }
    return true;
  }

 private:
  bool AddDomainEntry(const std::u16string& name) {
    LocationEntry entry;
    entry.Kind = LocationEntry::kDomain;
    entry.Name = name;
    return configuration_.TrustedDomainLocations.AddLocation(entry);
  }

  Configuration& configuration_;
  std::u16string domainName_;
  TrustedDomainInfo record_;
  bool notTrusted_ = false;
};

}  // namespace

bool ReadTrustedDomains(std::string_view text, Configuration& configuration, ReadPacing pacing) {
  return ReadLinesWith(text, pacing, TrustedDomainLines(configuration));
}

}  // namespace rules

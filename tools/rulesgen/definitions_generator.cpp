/*
 * WriteDefinitions checks the counts, creates the folder and lets DefinitionsWriter build each
 * rule file as text in memory before saving it. All names and random choices come from one
 * NameSource made from the seed, so adding, removing or moving a draw changes what is drawn after
 * it. The safe list, identifiers and trusted domains share groupNames_, which ties them together;
 * the entries of other lists use fresh names. The first failure ends the run and leaves the files
 * already saved.
 */
#include "tools/rulesgen/definitions_generator.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "tools/rulesgen/name_source.h"

namespace rulesgen {
namespace {

// The most items a list, map or tag search of the rules format can hold.
constexpr size_t kFormatLimit = 65535;
// The most items one trusted-domain tag line gets.
constexpr size_t kMaxTagsPerLine = 3;

// The lines of one rule file, each ended by CR LF.
class RuleFile {
 public:
  // Opens the root element that Save closes, so both must be given the same name.
  explicit RuleFile(const std::string& root) {
    Line("<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
    Line("<" + root + ">");
  }

  void Line(const std::string& line) { text_ += line + "\r\n"; }

  // One element on its own line.
  void Element(const std::string& tag, const std::string& value) {
    // The value is written without escaping, so callers pass text that is already valid markup,
    // such as "&amp;".
    Line("<" + tag + ">" + value + "</" + tag + ">");
  }

  // Writes the file through a temporary name, so it appears complete or not at all.
  bool Save(const std::filesystem::path& path, const std::string& root, std::string& error) {
    // Adds to the text, so a file can be saved only once.
    Line("</" + root + ">");
    // In the same folder as the target, so the rename stays within one file system.
    std::filesystem::path partial = path;
    partial += ".part";
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
      // Closed before the check, because buffered bytes may fail to be written only now, and
      // before the rename, which Windows can refuse for an open file.
      out.close();
      if (!out) {
        error = "cannot write " + partial.string();
        std::filesystem::remove(partial);
        return false;
      }
    }
    std::error_code failure;
    // Replaces a file left by an earlier run.
    std::filesystem::rename(partial, path, failure);
    if (failure) {
      // Composed before the removal below, which overwrites the error code.
      error = "cannot rename " + partial.string() + ": " + failure.message();
      std::filesystem::remove(partial, failure);
      return false;
    }
    return true;
  }

 private:
  std::string text_;
};

// Joins up to `count` labels with '^', as the tag lines of trusted domains list them.
std::string TagLine(NameSource& names, size_t count) {
  std::string line;
  // Three labels give "a^b^c", and a count of zero gives an empty line.
  for (size_t i = 0; i < count; ++i) line += (i == 0 ? "" : "^") + names.Label();
  return line;
}

// One location entry of a list file, of a kind chosen by the given chances in percent.
void LocationElement(RuleFile& file, NameSource& names, const std::string& domain,
                     unsigned wildcardPercent, unsigned networkPercent) {
  // One draw from 0 to 99 falls into adjacent bands. With chances of 4 and 3, 0 to 3 is a
  // wildcard, 4 to 6 a network, 7 to 14 a URL, 15 to 31 a host name and the rest the plain domain.
  // The 25 below includes the 8 for URLs, so host names get 17. The two chances must stay at or
  // below 75 together for these bands to keep their full width.
  const unsigned draw = static_cast<unsigned>(names.Below(100));
  if (draw < wildcardPercent) {
    file.Element(names.Chance(50) ? "Domain" : "Hostname", names.WildcardName(domain));
  } else if (draw < wildcardPercent + networkPercent) {
    file.Element("Network", names.Network());
  } else if (draw < wildcardPercent + networkPercent + 8) {
    file.Element("URL", names.Url(names.HostIn(domain)));
  } else if (draw < wildcardPercent + networkPercent + 25) {
    file.Element("Hostname", names.HostIn(domain));
  } else {
    file.Element("Domain", domain);
  }
}

class DefinitionsWriter {
 public:
  DefinitionsWriter(const std::filesystem::path& folder, const DefinitionsSize& size)
      : folder_(folder), size_(size), names_(size.seed) {
    // SafeList and TrustedDomains each index this list from the start, so it needs the larger of
    // their counts: with 100 groups and 40 trusted domains, all 40 are also safe-list groups. At
    // least one name must exist, because Identifiers picks one at random.
    const size_t groups = std::max({size.safeListGroups, size.trustedDomains, size_t{1}});
    for (size_t i = 0; i < groups; ++i) groupNames_.push_back(names_.DomainName(i));
  }

  bool WriteAll(std::string& error) {
    // The files are written in this order, which is also the order of the draws; a failed one
    // leaves its message in error and skips the rest.
    return Resources(error) && SafeList(error) && Identifiers(error) &&
           PlainList("PopularSites", size_.popularNames, 3, error) &&
           PlainList("SearchServices", size_.searchServices, 0, error) &&
           PlainList("WebHostingSites", size_.webHostingSites, 10, error) &&
           TrustedDomains(error) && Indicators(error) && Redirectors(error) && UrlAnalysis(error);
  }

 private:
  bool Save(RuleFile& file, const std::string& root, std::string& error) {
    // The root element's name is also the file's name.
    return file.Save(folder_ / (root + ".xml"), root, error);
  }

  // A name never used as a group, for the lists outside the safe list.
  std::string FreshDomain() { return names_.DomainName(groupNames_.size() + serial_++); }

  // Takes nothing from names_, so it is the same for every seed and size and does not shift the
  // other files.
  bool Resources(std::string& error) {
    RuleFile file("Resources");
    file.Element("Server", "ratings.example.com");
    file.Element("ConfigFile", "qta0300_versions.xml");
    file.Element("DownloadFrequency", "24");
    file.Element("RegistrationURL", "http://register.example.com/signup");
    file.Element("RegistrationFrequency", "7");
    file.Element("Group", "retail");
    file.Line("<Upgrade>");
    file.Element("Version", "3.1.0");
    file.Element("Location", "http://update.example.com/setup.exe");
    file.Line("</Upgrade>");
    file.Element("QTAEBrands", "Alpha,Beta,Gamma");
    file.Element("QTAEBrandIDs", "101,102,103");
    return Save(file, "Resources", error);
  }

  bool SafeList(std::string& error) {
    RuleFile file("SafeList");
    // At least one, since it divides the entries below; the constructor guarantees a name for it.
    const size_t groups = std::max<size_t>(size_.safeListGroups, 1);
    // One entry in 50 becomes an exception: 1,000 entries give 20 exceptions and 980 grouped ones,
    // while fewer than 50 give no exceptions.
    const size_t exceptions = size_.safeListEntries / 50;
    const size_t grouped = size_.safeListEntries - exceptions;
    for (size_t g = 0; g < groups; ++g) {
      const std::string& group = groupNames_[g];
      file.Line("<Trusted.Domain D=\"" + group + "\">");
      // The first groups take the remainder, one entry each: 980 entries in 300 groups give 4 to
      // the first 80 and 3 to the other 220, so the total is exact.
      const size_t entries = grouped / groups + (g < grouped % groups ? 1 : 0);
      for (size_t i = 0; i < entries; ++i) LocationElement(file, names_, FreshDomain(), 4, 3);
      file.Line("</Trusted.Domain>");
    }
    file.Line("<Exception.Domains>");
    for (size_t i = 0; i < exceptions; ++i) {
      // Picks only among the groups written above; groupNames_ can be longer when there are more
      // trusted domains.
      file.Element("Hostname", names_.HostIn(groupNames_[names_.Below(groups)]));
    }
    file.Line("</Exception.Domains>");
    return Save(file, "SafeList", error);
  }

  bool Identifiers(std::string& error) {
    RuleFile file("Identifiers");
    for (size_t i = 0; i < size_.identifiers; ++i) {
      // Picks from the whole list, so when the counts differ, an identifier's domain may be
      // missing from the safe list or from the trusted domains.
      const std::string& domain = groupNames_[names_.Below(groupNames_.size())];
      file.Line("<Identifier>");
      if (names_.Chance(40)) {
        file.Element("URL", names_.Url(names_.HostIn(domain)));
      } else {
        file.Element("Hostname", names_.HostIn(domain));
      }
      // About one identifier in ten names no trusted domain.
      if (names_.Chance(90)) file.Element("TD", domain);
      file.Line("</Identifier>");
    }
    return Save(file, "Identifiers", error);
  }

  bool PlainList(const std::string& root, size_t count, unsigned wildcardPercent,
                 std::string& error) {
    RuleFile file(root);
    for (size_t i = 0; i < count; ++i) {
      // No networks here, so a wildcard chance of 3 gives wildcards for 0 to 2, URLs for 3 to 10,
      // host names for 11 to 27 and plain domains from 28.
      LocationElement(file, names_, FreshDomain(), wildcardPercent, 0);
    }
    return Save(file, root, error);
  }

  bool TrustedDomains(std::string& error) {
    RuleFile file("TrustedDomains");
    for (size_t i = 0; i < size_.trustedDomains; ++i) {
      // In range because the constructor made at least this many names.
      const std::string& domain = groupNames_[i];
      file.Line("<Trusted.Domain>");
      file.Element("Domain", domain);
      // The ampersand and the accented letter are written as references, since Element does not
      // escape: "&#0233;" stands for character 233, "é".
      file.Element("CN", names_.Label() + " &amp; " + names_.Label() + " Caf&#0233;");
      file.Element("NT", names_.Chance(80) ? "Yes" : "No");
      // One to three tags, never none; CheckLimits counts on this maximum.
      file.Element("UT", TagLine(names_, 1 + names_.Below(kMaxTagsPerLine)));
      file.Element("TT", TagLine(names_, 1 + names_.Below(kMaxTagsPerLine)));
      // Joins a host of the domain itself with a domain from outside the groups.
      if (names_.Chance(50)) file.Element("DT", "www." + domain + "^" + FreshDomain());
      file.Element("CT", TagLine(names_, 1 + names_.Below(kMaxTagsPerLine)));
      file.Line("</Trusted.Domain>");
    }
    return Save(file, "TrustedDomains", error);
  }

  bool Indicators(std::string& error) {
    RuleFile file("Indicators");
    for (size_t i = 0; i < size_.indicators; ++i) {
      file.Line("<Indicator>");
      file.Element("OnWeight", names_.WeightText());
      file.Element("OffWeight", names_.WeightText());
      file.Element("OperatorID", std::to_string(names_.Below(3)));
      file.Element("TDPriority", std::to_string(names_.Below(1000)));
      file.Element("Category", std::to_string(names_.Below(12)));
      // One to four, so an indicator always has an expression.
      const size_t expressions = 1 + names_.Below(4);
      for (size_t e = 0; e < expressions; ++e) {
        file.Line("<Expression>");
        file.Element("FieldID", std::to_string(names_.Below(10)));
        file.Element("MethodID", std::to_string(names_.Below(5)));
        // Runs from 1 to 3, unlike the IDs above, which start at 0.
        file.Element("ValueType", std::to_string(1 + names_.Below(3)));
        file.Element("Value", names_.Label() + "," + names_.Label() + "," + names_.Label());
        file.Line("</Expression>");
      }
      file.Line("</Indicator>");
    }
    return Save(file, "Indicators", error);
  }

  bool Redirectors(std::string& error) {
    RuleFile file("Redirectors");
    for (size_t i = 0; i < size_.redirectors; ++i) {
      file.Line("<ProxyPattern>");
      file.Element("StartsWith", "http://" + names_.HostIn(FreshDomain()) + "/redirect");
      file.Element("UrlIsValueOfKey", names_.Chance(50) ? "url" : "q");
      // The switches are left out when off, not written as "false".
      if (names_.Chance(30)) file.Element("SkipNumericOptions", "true");
      if (names_.Chance(30)) file.Element("CompleteScheme", "true");
      file.Line("</ProxyPattern>");
    }
    return Save(file, "Redirectors", error);
  }

  bool UrlAnalysis(std::string& error) {
    RuleFile file("URLAnalysis");
    for (size_t i = 0; i < size_.urlAnalysisKeys; ++i) {
      // The index keeps two equal labels apart, and each "p" belongs to the "k" just before it.
      file.Element("k", names_.Label() + std::to_string(i));
      file.Element("p", names_.WeightText());
    }
    // One word for every four keys, rounded down: 10 keys give 2 words and 3 give none.
    // CheckLimits repeats this division, so change both together.
    for (size_t i = 0; i < size_.urlAnalysisKeys / 4; ++i) file.Element("w", names_.Label());
    return Save(file, "URLAnalysis", error);
  }

  std::filesystem::path folder_;
  DefinitionsSize size_;
  NameSource names_;
  std::vector<std::string> groupNames_;
  // Shared by all lists, so no index is handed out twice; with 100 group names the first fresh one
  // has index 100.
  size_t serial_ = 0;
};

// A message when a count exceeds what the rules format can hold; empty when all fit.
std::string CheckLimits(const DefinitionsSize& size) {
  if (size.safeListGroups > kFormatLimit) return "more safe-list groups than 65,535";
  // Counts the most tags each domain can draw for one line, not the number it will draw: 21,845
  // domains give 65,535 and fit, 21,846 give 65,538 and do not.
  if (size.trustedDomains * kMaxTagsPerLine > kFormatLimit) {
    return "more trusted domains than their tag searches can hold (21,845)";
  }
  if (size.indicators > kFormatLimit || size.redirectors > kFormatLimit ||
      size.urlAnalysisKeys / 4 > kFormatLimit) {
    return "more indicators, redirectors or URL-analysis words than 65,535";
  }
  return {};
}

}  // namespace

DefinitionsSize ScaledSize(size_t divisor) {
  const DefinitionsSize full;
  // Rounds down but never below one, so no count becomes zero: 250 divided by 100 gives 2, and 30
  // gives 1. The divisor must not be zero.
  const auto scale = [divisor](size_t count) { return std::max<size_t>(count / divisor, 1); };
  // Starts as a copy, so a field not scaled below, such as the seed, keeps its default.
  DefinitionsSize scaled = full;
  scaled.safeListEntries = scale(full.safeListEntries);
  scaled.safeListGroups = scale(full.safeListGroups);
  scaled.popularNames = scale(full.popularNames);
  scaled.trustedDomains = scale(full.trustedDomains);
  scaled.identifiers = scale(full.identifiers);
  scaled.webHostingSites = scale(full.webHostingSites);
  scaled.searchServices = scale(full.searchServices);
  scaled.redirectors = scale(full.redirectors);
  scaled.urlAnalysisKeys = scale(full.urlAnalysisKeys);
  scaled.indicators = scale(full.indicators);
  return scaled;
}

bool WriteDefinitions(const std::filesystem::path& folder, const DefinitionsSize& size,
                      std::string& error) {
  // Checked before anything is created on disk; when all counts fit, this also clears an old
  // message in the caller's string.
  error = CheckLimits(size);
  if (!error.empty()) return false;
  std::error_code failure;
  // A folder that already exists is no error.
  std::filesystem::create_directories(folder, failure);
  if (failure) {
    error = "cannot create " + folder.string() + ": " + failure.message();
    return false;
  }
  DefinitionsWriter writer(folder, size);
  return writer.WriteAll(error);
}

}  // namespace rulesgen

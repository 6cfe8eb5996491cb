// Writes the fuzz targets' seed corpora from the sample definitions folder: each rule file
// behind its kind byte, the compiled rules stream, a plain and a compressed bundle, a rules
// package cabinet, and a few isolate.ini texts.
// Usage: fuzz_seeds <sample-defs folder> <corpus folder>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "defsupdate/zip/zip_writer.h"
#include "rule_records.h"
#include "trust_fixture.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules/io/rule_dispatch.h"
#include "rules/packages/cabinet_builder.h"
#include "rules/packages/rule_bundle.h"
#include "rules/rules_cipher.h"

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteSeed(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + (folder / name).string());
}

void AppendLength(std::string& bytes, size_t length) {
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((length >> shift) & 0xFF);
}

std::string PlainBundle(const std::vector<fs::path>& files) {
  std::string bundle;
  AppendLength(bundle, files.size());
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    const std::string data = ReadWhole(file);
    AppendLength(bundle, name.size());
    bundle += name;
    AppendLength(bundle, data.size());
    bundle += data;
  }
  return bundle;
}

std::string Compressed(const std::string& plain) {
  uLongf size = compressBound(plain.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(plain.data()), plain.size(),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fuzz_seeds <sample-defs folder> <corpus folder> <fixture folder>\n");
    return 2;
  }
  const fs::path defs = argv[1];
  const fs::path corpus = argv[2];
  const fs::path fixtures = argv[3];
  rules::PrepareKeyTable();
  try {
    std::vector<fs::path> files;
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(defs)) {
      if (entry.path().extension() != ".xml") continue;
      files.push_back(entry.path());
      paths.push_back(entry.path().string());
      const auto kind = rules::KindOfRuleFile(entry.path().string());
      WriteSeed(corpus / "rule_readers", entry.path().filename().string(),
                std::string(1, static_cast<char>(kind)) + ReadWhole(entry.path()));
    }

    fuzz::RuleRecords records;
    rules::MemoryFile stream;
    if (!rules::ReadRuleFiles(paths, records.Records(), records.indicators, rules::ReadPacing{}) ||
        !rules::WriteRulesStream(records.Records(), records.indicators, stream)) {
      throw std::runtime_error("the sample definitions do not compile");
    }
    const auto& encoded = stream.Buffer();
    WriteSeed(corpus / "rules_stream", "sample", std::string(encoded.begin(), encoded.end()));

    const std::string plain = PlainBundle(files);
    WriteSeed(corpus / "rule_bundle", "plain", plain);
    WriteSeed(corpus / "rule_bundle", "compressed", Compressed(plain));

    const fs::path package = corpus / "package-source";
    fs::create_directories(package);
    fs::create_directories(corpus / "cabinet");
    if (!rules::WriteBundle(paths, (package / "packed2.dat").string()) ||
        !rules::BuildCabinet((corpus / "cabinet").string(), "package.zip", package.string(),
                             {"packed2.dat"})) {
      throw std::runtime_error("cannot build the sample package");
    }
    fs::remove_all(package);

    const fs::path profiles = corpus / "isolation_profile";
    WriteSeed(profiles, "ansi", "[isolation]\r\nsilo=0123abcd\r\nreghive=Software\\Hive\r\n");
    WriteSeed(profiles, "comments", "; note\r\n[other]\r\nsilo=1\r\n[Isolation]\r\n#x\r\nSILO=ff\r\n");
    const std::u16string wide = u"\uFEFF[isolation]\r\nsilo=00aa\r\n";
    WriteSeed(profiles, "utf16",
              std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));

    fs::create_directories(corpus / "defs_archive");
    std::string error;
    bool created = false;
    auto archive = zipkit::ZipWriter::Open((corpus / "defs_archive" / "QtaDefs.qtz").string(),
                                           &created, &error);
    for (const auto& entry : fs::directory_iterator(defs)) {
      const bool vns = entry.path().extension() == ".vns";
      if (vns) {
        WriteSeed(corpus / "vns", entry.path().filename().string(), ReadWhole(entry.path()));
      }
      if (!archive || !archive->Add("sub/" + entry.path().filename().string(),
                                    entry.path().string(), vns ? 6 : 1, &error)) {
        throw std::runtime_error("cannot pack the sample definitions: " + error);
      }
    }
    if (!archive->Commit(&error)) throw std::runtime_error("cannot pack: " + error);
    const std::u16string xml =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><qta majorversion=\"3\"><file "
        u"type=\"config\"><name>a.xml</name><version>1.2</version></file></qta><site id=\"1\" "
        u"sr=\"2\"><phish cnt=\"3\"><d src=\"x\" reported_by=\"y\" id=\"z\"/></phish></site></r>";
    WriteSeed(corpus / "rating_answer", "three-sites",
              "<r><site id=\"1\" sr=\"b\" cache=\"60\"><phish cnt=\"3\"><d src=\"m\" "
              "reported_by=\"B\" id=\"ir500\"/></phish><CTFGS/></site><site id=\"2\" br=\"g\"/>"
              "<site id=\"3\"><cert/><joke cnt=\"2\"/></site>&</r>");
    WriteSeed(corpus / "xml_tree", "answer",
              std::string(reinterpret_cast<const char*>(xml.data()), xml.size() * 2));

    fs::create_directories(fixtures);
    const std::vector<uint8_t> signature = fuzz::MakeTrustFixture(fixtures.string());
    WriteSeed(corpus / "signature", "valid", std::string(signature.begin(), signature.end()));
    WriteSeed(corpus / "guard_file", "guard", ReadWhole(fixtures / "guard.ini"));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.what());
    return 1;
  }
  return 0;
}

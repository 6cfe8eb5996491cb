// defstool, the demo's helper around the definitions update:
//   defstool pack ARCHIVE FOLDER    packs the folder's *.xml and then *.vns files (subfolders
//                                   included) into ARCHIVE, as the definitions archive
//                                   holds them, keeping the files
//   defstool list ARCHIVE           prints each entry: name, size, packed size
//   defstool announcements FILE     creates the event "NewGKRXConfig" of the machine root
//                                   (VN_MACHINE_ROOT), as the browser-integration thread
//                                   does, and appends a line to FILE for each announcement
//                                   until it is ended
// Exit status 0 on success, 1 when the operation failed, 2 for bad arguments.
#include <zip.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "defsupdate/zip/file_walk.h"
#include "defsupdate/zip/zip_writer.h"
#include "winplat/handles.h"
#include "winplat/sync.h"

namespace {

int Pack(const std::string& archivePath, const std::string& folder) {
  std::string error;
  bool created = false;
  std::unique_ptr<zipkit::ZipWriter> archive =
      zipkit::ZipWriter::Open(archivePath, &created, &error);
  if (!archive) {
    std::cerr << "defstool pack: " << archivePath << ": " << error << '\n';
    return 1;
  }
  struct Group {
    const char* extension;
    uint32_t level;
  };
  for (const Group& group : {Group{".xml", 1}, Group{".vns", 6}}) {
    for (const zipkit::FoundFile& file : zipkit::FindFilesWithExtension(folder, group.extension)) {
      if (!archive->Add(file.relativeName, file.path, group.level, &error)) {
        std::cerr << "defstool pack: " << file.path << ": " << error << '\n';
        return 1;
      }
    }
  }
  if (!archive->Commit(&error)) {
    std::cerr << "defstool pack: " << archivePath << ": " << error << '\n';
    return 1;
  }
  return 0;
}

int List(const std::string& archivePath) {
  int code = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    std::cerr << "defstool list: " << archivePath << " is no readable archive\n";
    return 1;
  }
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < entries; ++index) {
    zip_stat_t stat;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) continue;
    std::cout << stat.name << "  " << stat.size << " -> " << stat.comp_size << " bytes\n";
  }
  zip_discard(archive);
  return 0;
}

int Announcements(const std::string& file) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"NewGKRXConfig");
  if (event == nullptr) {
    std::cerr << "defstool announcements: the event cannot be created\n";
    return 1;
  }
  std::ofstream(file, std::ios::app) << "watching NewGKRXConfig" << std::endl;
  for (;;) {
    if (WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) break;
    std::ofstream(file, std::ios::app) << "NewGKRXConfig announced a new rules file" << std::endl;
  }
  CloseHandle(event);
  return 1;
}

int Usage() {
  std::cerr << "usage: defstool pack ARCHIVE FOLDER | list ARCHIVE | announcements FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "pack") return Pack(args[1], args[2]);
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 2 && args[0] == "announcements") return Announcements(args[1]);
  return Usage();
}

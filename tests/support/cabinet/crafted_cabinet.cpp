/*
 * Builds the cabinet in memory, one folder with the entries in the order given, and then writes it
 * through a GIO stream, where a failed step is a fatal assertion that leaves the function early.
 */
#include "crafted_cabinet.h"

#include <gtest/gtest.h>
#include <libgcab.h>

namespace vntest {

void CraftCabinet(const std::filesystem::path& path, const std::vector<CabinetEntry>& entries) {
  // g_autoptr releases each object on every way out, the early returns of the assertions included.
  g_autoptr(GCabCabinet) cabinet = gcab_cabinet_new();
  g_autoptr(GCabFolder) folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
  for (const auto& [name, content] : entries) {
    g_autoptr(GBytes) bytes = g_bytes_new(content.data(), content.size());
    g_autoptr(GCabFile) entry = gcab_file_new_with_bytes(name.c_str(), bytes);
    ASSERT_TRUE(gcab_folder_add_file(folder, entry, FALSE, nullptr, nullptr)) << name;
  }
  ASSERT_TRUE(gcab_cabinet_add_folder(cabinet, folder, nullptr));
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autoptr(GFileOutputStream) stream =
      g_file_replace(file, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, nullptr);
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(gcab_cabinet_write_simple(cabinet, G_OUTPUT_STREAM(stream), nullptr, nullptr, nullptr,
                                        nullptr));
  // Closing by hand brings errors of the final flush into the test; the automatic release would
  // drop them.
  ASSERT_TRUE(g_output_stream_close(G_OUTPUT_STREAM(stream), nullptr, nullptr));
}

}  // namespace vntest

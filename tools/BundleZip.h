#pragma once
// A ZIP archive of stored (uncompressed) entries, written the same way every time: entries in
// the order given and one fixed time, so the same files make the same bytes.

#include <optional>
#include <string>
#include <vector>

struct ZipEntry {
  std::string name;  ///< Path inside the archive, "/"-separated.
  std::string bytes;
};

/// The archive's bytes, or nothing (and a reason in `error`) when it would pass the 4 GiB and
/// 65,535-entry limits of a plain ZIP.
std::optional<std::string> WriteZip(const std::vector<ZipEntry>& entries, std::string& error);

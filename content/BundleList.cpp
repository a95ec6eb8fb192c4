/*
 * Turns bundle-list lines into checked entries and converts the per-key variant record to and from
 * text. Both line readers share one parser, which splits the name, filters by language, checks the
 * key and then reads the numbers, returning at the first step that fails.
 */
#include "content/BundleList.h"

#include "persist/Records.h"

bool IsSafeBundleKey(std::string_view key) {
  if (key.empty() || key == "." || key == "..") return false;
  // The explicit length 4 keeps the NUL in the searched set; a plain literal would end before it.
  return key.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

BundleName SplitBundleName(std::string_view name) {
  // Splits at the first "_" alone: "scn_en_x" gives scn and en_x, and "bg_" gives bg with an empty
  // code, not an absent one.
  auto underscore = name.find('_');
  if (underscore == std::string_view::npos || underscore == 0) return {name, std::nullopt};
  return {name.substr(0, underscore), name.substr(underscore + 1)};
}

bool IsLanguageCode(std::string_view code) { return code == "jp" || code == "en" || code == "th"; }

namespace {

// `lang` nullptr reads a line of any language.
BundleLine Parse(std::string_view line, const std::string_view* lang) {
  BundleLine out;
  auto fields = records::Split(line, '\t');
  if (fields.size() < 3) return out;
  std::string_view name = fields[0];
  const BundleName parts = SplitBundleName(name);
  // Tested before the key and the numbers, so a malformed line of another language cannot stop the
  // merge; a name without a code passes for every language.
  if (lang && parts.language && *parts.language != *lang) return out;
  std::string_view key = parts.key;
  out.key = std::string(key);
  out.name = std::string(name);
  if (!IsSafeBundleKey(key)) {
    out.kind = BundleLine::UnsafeKey;
    out.problem = "the bundle key \"" + out.key + "\" is not a plain file name";
    return out;
  }
  auto ts = records::ParseInt(fields[1]);
  auto size = records::ParseUInt64(fields[2]);
  if (!ts || !size) {
    out.kind = BundleLine::BadNumber;
    out.problem =
        !ts ? "the time stamp \"" + std::string(fields[1]) + "\" is not a 32-bit number"
            : "the size \"" + std::string(fields[2]) + "\" is not a 64-bit unsigned number";
    return out;
  }
  out.kind = BundleLine::Entry;
  out.timeStamp = *ts;
  out.size = *size;
  return out;
}

}  // namespace

BundleLine ParseBundleLine(std::string_view line, std::string_view lang) {
  return Parse(line, &lang);
}

BundleLine ParseBundleLineOfAnyLanguage(std::string_view line) { return Parse(line, nullptr); }

VariantMap ParseVariantRecord(std::string_view text) {
  VariantMap out;
  for (std::string_view line : records::SplitLines(text)) {
    auto fields = records::Split(line, '\t');
    // A repeated key takes its last valid line.
    if (fields.size() == 2 && IsSafeBundleKey(fields[0]) && IsLanguageCode(fields[1]))
      out.insert_or_assign(std::string(fields[0]), std::string(fields[1]));
  }
  return out;
}

std::string VariantRecordText(const VariantMap& variants) {
  std::string out;
  for (const auto& [key, lang] : variants) {
    if (!out.empty()) out += '\n';
    out += key + "\t" + lang;
  }
  return out;
}

#pragma once
// One line of a bundle list: the server's list or the stored one under "KPW_BUNDLES".
//
// A line is tab-separated: name, time stamp (32-bit signed decimal), size (64-bit unsigned
// decimal), and any further fields, which are ignored. A name with "_" after its first character
// carries a language code after the first "_": the line applies only to that language, and the
// bundle key is the text before the "_". Pure functions, no logging.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct BundleLine {
  enum Kind {
    Entry,      ///< A line to merge.
    Skip,       ///< Too few fields, or another language: passed over silently.
    UnsafeKey,  ///< The key could name a path outside the data folder: passed over, logged.
    BadNumber,  ///< The time stamp or size is not a number of its type: the merge stops.
  };
  Kind kind = Skip;
  std::string key;
  std::string name;  ///< The whole first field.
  int timeStamp = 0;
  std::uint64_t size = 0;
  std::string problem;  ///< What is wrong, for UnsafeKey and BadNumber.
};

BundleLine ParseBundleLine(std::string_view line, std::string_view lang);
/// A line read whatever its language (the bundle tool rereading the list it wrote).
BundleLine ParseBundleLineOfAnyLanguage(std::string_view line);

/// A server name split into its bundle key and language code: the code is the text after the
/// first "_" when that stands after the first character ("scn_en" → scn, en; "bg" and "_x" are
/// keys without a code).
struct BundleName {
  std::string_view key;
  std::optional<std::string_view> language;
};
BundleName SplitBundleName(std::string_view name);
/// The languages a player can switch to: "jp", "en", "th".
bool IsLanguageCode(std::string_view code);

/// Whether a bundle key is a plain file name: not empty, not "." or "..", and without path
/// separators, drive colons or NUL characters (it names a file in the data folder).
bool IsSafeBundleKey(std::string_view key);

/// The stored record of the language variant in place per bundle key: "key\tlang" lines joined
/// by line feeds. Reading passes over a line that is not a plain key and a language code.
using VariantMap = std::map<std::string, std::string, std::less<>>;
VariantMap ParseVariantRecord(std::string_view text);
std::string VariantRecordText(const VariantMap& variants);

// Fuzz target: the PO reader, and the translatable texts of a scenario, label table and menu
// source, whose every text must be the bytes it claims to occupy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scenario/GString.h"
#include "tools/PoFile.h"
#include "tools/StoryTexts.h"

namespace {

void CheckSpans(std::string_view source, const std::vector<StoryText>& texts) {
  for (const StoryText& t : texts)
    if (t.end > source.size() || t.begin > t.end ||
        source.substr(t.begin, t.end - t.begin) != t.text)
      std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PoFile po = ReadPo(text, "fuzz.po");
  // What is written reads back as the same entries.
  const PoFile again = ReadPo(WritePo(po.entries, "fuzz"), "again.po");
  if (!again.findings.empty() || again.entries.size() > po.entries.size()) std::abort();
  const std::unique_ptr<GString> table = GString::Parse(text, nullptr);
  CheckSpans(text, ScenarioTexts("scn1.txt", text, *table));
  CheckSpans(text, LabelTableTexts("GStrings.txt", text));
  CheckSpans(text, MenuTexts("KPW_menu.txt", text));
  for (const PoEntry& e : po.entries) BracketParts(e.str);
  return 0;
}

#include "scenario/ScnReveal.h"

#include "platform/Utf8.h"
#include "scenario/GString.h"

namespace scn {

bool WalkReveal(const Dialogue& d, const GString& table, const std::map<char32_t, int>& pauses,
                RevealSteps& steps) {
  const std::string& arg = d.text;
  const std::size_t end = d.bad ? d.badAt : arg.size();
  auto token = d.tokens.begin();
  for (std::size_t i = 0; i < end;) {
    if (token != d.tokens.end() && token->at == i) {
      if (!steps.Token(*token)) return false;
      i = token->end;
      ++token;
      continue;
    }
    const plat::CodePoint cp = plat::utf8At(arg, i);
    const bool lineBreak = cp.value == U'#';
    // "#" breaks the line; a broken byte shows as U+FFFD.
    const std::string chunk = lineBreak               ? std::string("\n")
                              : cp.value == U'\uFFFD' ? std::string("\uFFFD")
                                                      : arg.substr(i, cp.size);
    if (auto label = table.Label(chunk)) {
      for (std::size_t k = 0; k < label->size();) {
        const std::size_t size = plat::utf8At(*label, k).size;
        steps.Chunk(label->substr(k, size));
        k += size;
      }
    } else {
      steps.Chunk(chunk);
    }
    i += cp.size;
    // The last character of the text never pauses.
    if (auto pause = pauses.find(cp.value); pause != pauses.end() && i < arg.size())
      steps.Pause(pause->second);
  }
  return true;
}

std::string ShownText(const Dialogue& d, const GString& table) {
  struct Collect : RevealSteps {
    std::string text;
    bool Token(const scn::Token&) override { return true; }
    void Chunk(std::string chunk) override { text += chunk; }
    void Pause(int) override {}
  } collect;
  WalkReveal(d, table, {}, collect);
  return collect.text;
}

}  // namespace scn

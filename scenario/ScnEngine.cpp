#include "scenario/ScnEngine.h"

#include <charconv>

#include "platform/Log.h"

ScnEngine::ScnEngine()
    : MWait{{U'\u3002', 15}, {U'\u3001', 5}, {U'\u2026', 7}, {U'\u301C', 8},
            {U'\u2015', 7},  {U'\uFF01', 11}, {U'\uFF1F', 15}, {U'\u2661', 20}},
      EmY{{"A", 93}, {"B", 228}, {"C", 338}, {"H", 106}} {}

std::optional<ScnLine> ScnEngine::SplitLine(std::string_view line) const {
  std::string type;
  ScnLine out;
  if (!RE2::PartialMatch(line, regTab, &type, &out.prm)) return std::nullopt;
  const char* end = type.data() + type.size();
  auto [ptr, ec] = std::from_chars(type.data(), end, out.type);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return out;
}

// Binding and reading need the driver and the system data store, which land with their owners.
void ScnEngine::Init(::Common& cs) { Common = &cs; }

bool ScnEngine::ReadScenario(int s) {
  plat::logError("ReadScenario(" + std::to_string(s) + "): the system data store is not built yet");
  return false;
}

void ScnEngine::ScnJump(int) {}

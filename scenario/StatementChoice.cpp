// The choice line: one button per choice, labels in place of one-character keys; the run stops
// for the player, and so does the skip.
#include "platform/Utf8.h"
#include "scenario/GString.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "scenario/StatementUnit.h"
#include "stage/DriverPort.h"

namespace scn {

Next Play(PlayRun& run, const Choice& line) {
  ScnEngine& e = run.e;
  e.Driver->DispMenuBtn(true);
  std::vector<std::string> choices;
  for (const std::string& entry : line.entries) {
    std::string choice = WithLabel(entry, GString::GetInstance());
    const std::optional<ChoiceEntry> read = ReadChoice(choice);
    if (!read) {
      // The button is left out; the others still let the player go on.
      Error(e, run.ln, "choice \"" + choice + "\": not a label, \"&\" and an integer");
      continue;
    }
    if (read->num < 0 || read->num >= static_cast<int>(e.text.size())) {
      return run.Malformed(
          LeadsOutside("choice \"" + entry + "\"", read->num, Where(e, read->num).file, e.text));
    }
    choices.push_back(std::move(choice));
  }
  e.Driver->SelectBtn(choices);
  return Next::Stop;
}

// A choice needs the player.
std::optional<int> Skip(SkipRun&, const Choice&) { return std::nullopt; }

void Lint(LintRun& run, const Choice& line, Flow& flow) {
  const GString* table = run.Table();
  for (const std::string& entry : line.entries) {
    const std::string labelled = table ? WithLabel(entry, *table) : entry;
    const std::optional<ChoiceEntry> choice = ReadChoice(labelled);
    if (!choice) {
      run.Error("choice \"" + entry + "\" is not a label, \"&\" and a line number");
      continue;
    }
    if (auto t = run.Target(choice->num, "choice", false, entry)) flow.next.push_back(*t);
    // A one-character text is a label key: without its label the button shows the key.
    const std::string key = entry.substr(0, plat::utf8FirstSize(entry));
    if (table && entry.rfind('&') == key.size() && !table->Label(key))
      run.Warning("choice \"" + entry + "\": the label table has no label \"" + key +
                  "\", so the button shows \"" + key + "\"");
  }
}

}  // namespace scn

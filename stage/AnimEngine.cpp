/*
 * Plays a list of strings as a timed script. Add appends to cmd, and sIdx marks the next entry to
 * play; played entries stay in the list, which ClearCmd empties. Each Update first runs two
 * timers, then either counts down wait or calls PlayEntry, which sorts the next entry into text,
 * wait or opcode. Opcodes go through a table to member functions, and RecordOnly uses the same
 * table by its second handler. cmdOrigin and origins_ run alongside, so that a bad command can be
 * logged with its scenario line.
 */
#include "stage/AnimEngine.h"

#include <algorithm>

#include "persist/Save.h"
#include "platform/ContentNumber.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "stage/GameObjects.h"
#include "stage/MenuPanelPort.h"
#include "stage/ScenarioPort.h"
#include "stage/SoundCommand.h"
#include "stage/TextPace.h"

namespace {

// At 0.023 seconds a tick, 100 ticks are 2.3 seconds, or longer when frames come slower than
// ticks.
constexpr int kLongPressTicks = 100;
constexpr int kMosaicTicks = 5;

/// A text chunk is anything that is not a command; a bare "$" or "#" is text as well, so those
/// characters in dialogue are shown rather than lost.
bool IsTextChunk(std::string_view entry) {
  if (entry.empty()) return false;
  if (entry.size() == 1) return true;
  return entry.front() != '$' && entry.front() != '#';
}

/// Whether `entry` is a deferred wait for the player: opcode 0 with a negative line.
bool IsDeferredWait(std::string_view entry) {
  // "$0 -1" passes: the opcode reads as 0 and the line as -1. "$0 12" does not, as it names a line
  // to go on at.
  if (entry.size() < 2 || entry.front() != '$') return false;
  entry.remove_prefix(1);
  auto space = entry.find(' ');
  if (space == std::string_view::npos || ks::ReadInt(entry.substr(0, space)) != 0) return false;
  entry.remove_prefix(space + 1);
  auto line = ks::ReadInt(entry.substr(0, entry.find(' ')));
  return line && *line < 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Command fields

AnimEngine::CmdFields::CmdFields(std::string_view command, const Origin* from)
    : text_(command), fields_(command.substr(1)), op_(ks::ReadInt(fields_.All()[0])), from_(from) {}

void AnimEngine::CmdFields::Fail(std::string_view reason) const {
  const std::string message =
      "stage command \"" + std::string(text_) + "\": " + std::string(reason);
  if (from_) plat::logAt(plat::LogLevel::Error, from_->file, from_->line, message);
  else plat::logError(message);
}

std::optional<std::string_view> AnimEngine::CmdFields::Str(std::size_t k) const {
  if (k < size()) return All()[k];
  Fail("argument " + std::to_string(k) + " is missing");
  return std::nullopt;
}

std::optional<int> AnimEngine::CmdFields::Int(std::size_t k) const {
  auto field = Str(k);
  if (!field) return std::nullopt;
  auto value = ks::ReadInt(*field);
  if (!value) Fail((k == 0 ? "opcode" : "argument " + std::to_string(k)) + " is not an integer");
  return value;
}

std::optional<float> AnimEngine::CmdFields::Decimal(std::size_t k) const {
  auto field = Str(k);
  if (!field) return std::nullopt;
  auto value = ks::ReadDecimal(*field);
  if (!value) Fail("argument " + std::to_string(k) + " is not a number");
  return value;
}

// ---------------------------------------------------------------------------------------------
// The queue

AnimEngine::AnimEngine() { ClearCmd(); }

void AnimEngine::Init(plat::World& world, GameObjects* game, DriverPort& driver, ::Save& save) {
  World = &world;
  GameMain = game;
  Driver = &driver;
  Save = &save;
  Bg = world.find("Bg");
  Curtain = world.find("Curtain");
  if (!Bg) plat::logError("AnimEngine: the scene has no object \"Bg\"");
  if (!Curtain) {
    plat::logError("AnimEngine: the scene has no object \"Curtain\"");
    // Only the curtain's own setup is skipped; the ports and Bg are already bound, so the queue
    // can still play.
    return;
  }
  Curtain->rect.anchoredPosition = {0, 0};
  CurtainAnim = Curtain->animator();
}

void AnimEngine::Add(std::string arg) {
  // Entries pushed onto `cmd` directly have no origin; keep the two in step.
  cmdOrigin.resize(cmd.size(), -1);
  cmd.push_back(std::move(arg));
  cmdOrigin.push_back(origin_);
}

void AnimEngine::From(const std::string& file, int line) {
  // Commands from one line share one origin. Only the latest is compared, so coming back to an
  // earlier line appends a new one, and the indices already held in cmdOrigin stay valid.
  if (origin_ >= 0 && origins_[origin_].line == line && origins_[origin_].file == file) return;
  origins_.push_back({file, line});
  origin_ = static_cast<int>(origins_.size()) - 1;
}

// The origins go together with the queue because cmdOrigin holds indices into them. Commands added
// before the next From have no line to name.
void AnimEngine::ClearCmd() {
  cmd.clear();
  cmdOrigin.clear();
  origins_.clear();
  origin_ = -1;
  sIdx = 0;
  Scn.clear();
  wait = 0;
}

void AnimEngine::Update() {
  TickLongPress();
  TickMosaic();
  // After "#30" sets wait to 30, the next 30 ticks only count it down to 0, and the following
  // entry plays on the 31st.
  if (wait >= 1) {
    --wait;
    return;
  }
  if (sIdx >= static_cast<int>(cmd.size())) return;
  PlayEntry();
}

void AnimEngine::TickLongPress() {
  if (LongPress != 1) return;
  ++Ctime;
  // The test is for equality so that a press held beyond the limit fires once; Ctime goes on
  // counting past it.
  if (Ctime != kLongPressTicks) return;
  if (MenuPanel) MenuPanel->SaveLongPress();
  else plat::logError("AnimEngine: a long press ended but the scene has no menu panel");
}

void AnimEngine::TickMosaic() {
  if (MosPat < 0) return;
  ++MosCnt;
  if (MosCnt < kMosaicTicks) return;
  MosCnt = 0;
  // MosPat runs 0, 1, 2 and back to 0, while the picture names end in 1 to 3: pattern 2 shows the
  // file ending in 3. A negative MosPat means the cycling is off.
  MosPat = MosPat + 1 >= 3 ? 0 : MosPat + 1;
  plat::SceneObject* mosaic = GameMain ? GameMain->Mosaic : nullptr;
  if (mosaic && mosaic->image()) {
    mosaic->image()->picture = "Game/parts/" + MosFile + std::to_string(MosPat + 1);
  }
}

void AnimEngine::PlayEntry() {
  // A copy: the entry's handler may append to the queue and move its storage.
  std::string entry = cmd[sIdx];
  const int origin = sIdx < static_cast<int>(cmdOrigin.size()) ? cmdOrigin[sIdx] : -1;
  // The origin is copied too, since a handler that adds commands or clears the queue may move or
  // destroy the element in origins_ while its message still needs it.
  from_ = origin >= 0 ? std::optional<Origin>(origins_[origin]) : std::nullopt;
  // This must come before the handling: Op0Continue compares sIdx with the queue's size to see
  // whether anything follows, and a handler that clears the queue needs its sIdx of 0 left alone.
  ++sIdx;
  if (entry.empty()) {
    plat::logError("stage command \"\": an empty command");
  } else if (IsTextChunk(entry)) {
    PlayText(entry);
  } else if (entry.front() == '$') {
    Dispatch(entry, from_ ? &*from_ : nullptr, false);
  } else {
    PlayWait(entry);
  }
}

void AnimEngine::PlayWait(const std::string& entry) {
  // Under fast reveal the entry is used up without a delay, though it still takes this tick.
  if (FastReveal()) return;
  auto ticks = ks::ReadInt(std::string_view(entry).substr(1));
  if (!ticks) {
    plat::logError("stage command \"" + entry + "\": the tick count is not an integer");
    return;
  }
  wait = *ticks;
}

void AnimEngine::PlayText(const std::string& chunk) {
  if (!GameMain) {
    plat::logError("stage text \"" + chunk + "\": this scene has no dialogue window");
    return;
  }
  // Scn holds all the text revealed so far, and the window is given the whole of it each time, not
  // just the new chunk.
  Scn += chunk;
  // Fast reveal shows three chunks a tick, or more when the text speed shows more.
  const TextSpeed pace = PlayerTextSpeed();
  const int speed = ChunksPerTick(pace);
  const bool fast = FastReveal();
  // Zero means no limit, so the whole run of text appears at once. With fast reveal a speed of 1
  // becomes 3, while a speed of 5 stays 5.
  const int chunks = speed == 0 ? 0 : fast ? std::max(3, speed) : speed;
  // Counting starts at 1 because the first chunk is already in Scn. The run ends at the first
  // entry that is not text, so a command between two chunks still plays at its place in the
  // dialogue.
  for (int more = 1; (chunks == 0 || more < chunks) && sIdx < static_cast<int>(cmd.size()) &&
                     IsTextChunk(cmd[sIdx]);
       ++more) {
    Scn += cmd[sIdx];
    ++sIdx;
  }
  // A fast reveal sets no pause, so the next entry plays at the next tick.
  if (!fast) wait = IdleTicksAfterChunk(pace);
  if (GameMain->serifu) GameMain->serifu->text = Scn;
}

bool AnimEngine::FastReveal() const { return Scenario && Scenario->FastReveal(); }

bool AnimEngine::DeferredWaitQueued() const {
  // The search starts at sIdx, which is already past the entry being played, so a wait does not
  // find itself.
  for (std::size_t k = sIdx; k < cmd.size(); ++k)
    if (IsDeferredWait(cmd[k])) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Opcode dispatch

const std::array<AnimEngine::Opcode, 61>& AnimEngine::OpcodeTable() {
  using A = AnimEngine;
  // The index is the opcode. The table is built on first use and shared by all engines; a slot
  // left unset keeps null handlers, which Dispatch passes over.
  static const std::array<Opcode, 61> table = [] {
    // Opcodes 47 to 59 have no handler, so they do nothing.
    std::array<Opcode, 61> t{};
    t[0] = {&A::Op0Continue, nullptr, true};
    t[3] = {&A::Op3Heart, nullptr, false};
    t[5] = {&A::Op5Expression, &A::Rec5Expression, true};
    t[6] = {&A::Op6FaceMotion, &A::Rec6FaceExit, true};
    t[7] = {&A::Op7SpeechMark, nullptr, false};
    t[8] = {&A::Op8NameBox, nullptr, true};
    t[12] = {&A::Op12HimeB1, nullptr, true};
    t[17] = {&A::Op17Bobon, nullptr, true};
    t[20] = {&A::Op20Background, &A::RecBackdrop, true};
    // The eye-catch lasts only while a chapter card plays.
    t[21] = {&A::Op21EyeCatch, nullptr, true};
    // Its title sub-opcodes serve the title scene.
    t[22] = {&A::Op22Curtain, &A::Rec22Curtain, false};
    t[23] = {&A::Op23LoadScene, nullptr, false};
    t[24] = {&A::Op24Mosaic, &A::RecBackdrop, true};
    t[26] = {&A::Op26WideBg, &A::RecBackdrop, true};
    t[27] = {&A::Op27Layout, &A::RecBackdrop, true};
    t[28] = {&A::Op28Pan, &A::RecBackdrop, true};
    // Entrances and motions end where the face's placement puts it.
    t[42] = {&A::Op42FaceIn, nullptr, true};
    t[43] = {&A::Op43FaceOut, &A::Rec43FaceOut, true};
    t[44] = {&A::Op44FaceSlideY, nullptr, true};
    t[45] = {&A::Op45FaceRise, nullptr, true};
    t[46] = {&A::Op46DwnFaceIn, nullptr, true};
    // Sound plays in every scene; only a game records its music.
    t[kSoundOpcode] = {&A::Op60Sound, &A::Rec60Music, false};
    return t;
  }();
  return table;
}

void AnimEngine::Dispatch(std::string_view entry, const Origin* from, bool recordOnly) {
  CmdFields f(entry, from);
  const std::optional<int> opcode = f.Opcode();
  if (!opcode) {
    f.Fail("opcode is not an integer");
    return;
  }
  // A number outside the table is ignored without a message, unlike an opcode that is not a
  // number.
  if (*opcode < 0 || *opcode >= static_cast<int>(OpcodeTable().size())) return;
  const Opcode& op = OpcodeTable()[*opcode];
  const Handler handler = recordOnly ? op.record : op.handler;
  // This test comes before the one for the game scene, so recording a command that leaves nothing
  // logs no error where there is no game.
  if (!handler) return;
  // Handlers marked needsGame rely on this test and use GameMain and Scenario without checking
  // them. A handler without the mark has to check for itself.
  if (op.needsGame && !(GameMain && Scenario)) {
    f.Fail("this scene has no game controller");
    return;
  }
  (this->*handler)(f);
}

void AnimEngine::RecordOnly(std::string_view command, const Origin& from) {
  // Waits and text chunks leave nothing behind.
  if (command.size() < 2 || command.front() != '$') return;
  Dispatch(command, &from, true);
}

void AnimEngine::Op0Continue(const CmdFields& f) {
  auto n = f.Int(1);
  if (!n) return;
  if (*n >= 0) {
    Scenario->ContinueAt(*n);
    return;
  }
  // With "$0 -1" followed by one text chunk, the first pass finds the chunk still waiting and
  // queues a new "$0 -1" behind it. The chunk plays, then the second wait finds the queue at its
  // end and shows the button.
  if (sIdx < static_cast<int>(cmd.size())) {
    // The wait for the player moves behind what was queued after it; one already queued there
    // will do, or two of them would chase each other for ever.
    if (!DeferredWaitQueued()) Add("$0 -1");
    return;
  }
  Scenario->DispNxtBtn(true);
}

void AnimEngine::Op5Expression(const CmdFields& f) { Expression(f, true); }
void AnimEngine::Rec5Expression(const CmdFields& f) { Expression(f, false); }

void AnimEngine::Expression(const CmdFields& f, bool entrance) {
  auto who = f.Str(1);
  if (!who) return;
  int p = Scenario->TalkIchi(std::string(*who));
  // The position is checked before it is used as an index into the save record.
  if (p < 0 || p > 5) {
    f.Fail("the speaker stands at no stage position");
    return;
  }
  auto code = f.Str(2);
  if (!code) return;
  Save->sv.SetFlook(p, std::string(*code));
  // Position and expression travel in one string: position 2 with code "a" is sent as "2&a".
  Scenario->SetFace(std::to_string(p) + "&" + std::string(*code), entrance);
}

// The speech mark has no object in the game scene: the command has no effect.
void AnimEngine::Op7SpeechMark(const CmdFields&) {}

void AnimEngine::Op8NameBox(const CmdFields& f) {
  auto who = f.Str(1);
  if (!who) return;
  Scenario->TalkDisp(std::string(*who), std::string(*who), 0);
}

void AnimEngine::Op17Bobon(const CmdFields& f) {
  auto n = f.Int(1);
  if (!n) return;
  plat::SceneObject* bobon = GameMain->Bobon;
  if (!bobon) {
    f.Fail("the scene has no object \"Bobon\"");
    return;
  }
  // Zero hides the object; any other number shows it and plays its particles if it has some.
  if (*n == 0) {
    bobon->setActive(false);
    return;
  }
  bobon->setActive(true);
  if (bobon->particles()) bobon->particles()->play();
}

void AnimEngine::Op23LoadScene(const CmdFields& f) {
  auto n = f.Int(1);
  if (!n) return;
  if (*n < 0 || *n >= static_cast<int>(Scenes.size())) {
    f.Fail("no scene has index " + std::to_string(*n));
    return;
  }
  // The number is an index into Scenes, so "$23 1" loads "Game" and "$23 2" loads "ShowMaking".
  World->loadScene(Scenes[*n]);
}

#pragma once
// AnimEngine: the stage command queue of one scene and the stage tick that plays it.
//
// The scenario engine, the scene controllers and the menu append stage commands; the scene driver
// calls `Update` at most once per frame, and each call plays one entry: a wait ("#" and a tick
// count), a text chunk revealed into the dialogue window, or an opcode ("$", the opcode and its
// space-separated arguments). An entry is consumed before it is handled, so a malformed command is
// logged once, its earlier effects stay, and the next entry plays at the next tick. Appending from
// inside a tick (opcode 0 runs the scenario interpreter) is allowed: the engine never keeps a
// reference into the queue across a dispatch. Main thread only.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Tween.h"
#include "stage/BgRecord.h"

namespace plat {
class World;
class SceneObject;
struct Animator;
struct LegacyAnimation;
}  // namespace plat

struct GameObjects;
class ContentPort;
class DriverPort;
class MenuPanelPort;
class ScenarioPort;
class TitlePort;
class Save;

class AnimEngine {
 public:
  enum class BgState { CLEAR = 0, GRAY = 1, BLACK = 2 };

  /// The scenario line a command came from, for the messages about it.
  struct Origin {
    std::string file;
    int line = 0;
  };

  /// The fields of one opcode command: field 0 is the opcode, then its arguments. The views
  /// point into the command's text, which the caller keeps while the command is handled (a copy
  /// of the command taken out of the queue, which handlers may append to).
  class CmdFields {
   public:
    explicit CmdFields(std::string_view command, const Origin* from = nullptr);
    CmdFields(const CmdFields&) = delete;
    CmdFields& operator=(const CmdFields&) = delete;

    std::string_view text() const { return text_; }
    std::size_t size() const { return fields_.All().size(); }
    /// Field k as written, or nothing (logged as malformed) when the command has fewer fields.
    std::optional<std::string_view> Str(std::size_t k) const;
    /// Field k as an integer, or nothing (logged as malformed) when missing or not a number.
    std::optional<int> Int(std::size_t k) const;
    /// Field k as a decimal number, or nothing (logged as malformed).
    std::optional<float> Decimal(std::size_t k) const;
    /// Logs this command as malformed with a reason.
    void Fail(std::string_view reason) const;
    /// Every field, the opcode first.
    std::span<const std::string_view> All() const { return fields_.All(); }
    /// Field 0 as an integer, or nothing (not logged).
    std::optional<int> Opcode() const { return op_; }

   private:
    std::string_view text_;
    CommandFields fields_;
    std::optional<int> op_;
    const Origin* from_;
  };

  /// The length of one stage tick; a scene's driver plays at most one per frame.
  static constexpr float IntervalSec = 0.023f;

  AnimEngine();
  AnimEngine(const AnimEngine&) = delete;
  AnimEngine& operator=(const AnimEngine&) = delete;

  /// Binds the scene's world, the game scene's objects (none in other scenes), the scene driver,
  /// the system data the stage records its pictures in and the stage objects "Bg" and "Curtain".
  /// The other ports are filled by their receivers.
  void Init(plat::World& world, GameObjects* game, DriverPort& driver, ::Save& save);
  /// Appends one stage command at the end of the queue.
  void Add(std::string arg);
  /// Empties the queue and the revealed text and drops a running wait (tweens keep running).
  void ClearCmd();
  /// Leaves what stage command `command` ("$" opcode and arguments) leaves once it has played, in
  /// the save record and on the stage, without playing it: no pictures loaded, no tweens, no
  /// waits, no buttons. The fast skip passes the commands of its lines through here; a command
  /// that leaves nothing lasting (and a wait or text chunk) changes nothing. A malformed one is
  /// logged naming `from`, as the stage tick logs it.
  void RecordOnly(std::string_view command, const Origin& from);
  /// The scenario line (file and line from 1) that the commands added from now on come from:
  /// a malformed one is logged naming it.
  void From(const std::string& file, int line);
  /// One stage tick: the long-press counter, the mosaic cycling, then a wait or one entry.
  void Update();

  /// True when nothing is left to play: no wait runs and every entry has been played.
  bool Drained() const { return wait <= 0 && sIdx >= static_cast<int>(cmd.size()); }
  /// True while the ticks count a press towards a long press.
  bool TimingPress() const { return LongPress == 1; }

  // Backgrounds, sky and curtain (AnimEngineBg.cpp).
  void BgChg(const std::string& bgName);
  void SkyChg(const std::string& skyName);
  void BgRtSet(plat::Vec2 anc, plat::Vec2 size);
  void SkyRtSet(plat::Vec2 anc, plat::Vec2 size);
  /// Hides the old-day overlay and stops and hides the mosaic.
  void ClearOverlays();
  /// Rebuilds the backdrop that the current save record's background record names, without
  /// tweens: the background picture, and for a known layout background and sky where its view
  /// has them (a wide background at page `page`) and the sky picture it names. Overlays are left
  /// alone. The fast skip and a resumed game start from it.
  void ShowBgRecord(int page);
  /// Plays the music the current save record names (the skip's end, a resumed game).
  void PlayRecordedMusic();

  // Face motion (AnimEngineFaces.cpp).
  void FaceIn(int ichi, int en);
  void FaceOut(int ichi, int dir);
  void DwnFaceIn(int ichi, int en);
  void DwnFaceOut(int en);
  void KillTween();

  plat::World* World = nullptr;
  GameObjects* GameMain = nullptr;
  // The ports into the layers above, each filled by its receiver; empty when the scene has no
  // such part.
  DriverPort* Driver = nullptr;
  ScenarioPort* Scenario = nullptr;
  TitlePort* Title = nullptr;
  MenuPanelPort* MenuPanel = nullptr;
  ContentPort* Content = nullptr;
  /// The system data the stage records its pictures and faces in.
  ::Save* Save = nullptr;
  int wait = 0;
  int sIdx = 0;
  int MosCnt = 0;
  int MosPat = -1;
  std::string MosFile;
  int Scroll_x = 0;
  int LongPress = 0;
  int Ctime = 0;
  std::string Scn;
  std::vector<std::string> cmd;
  /// Per entry of `cmd`, its index in `origins_` (-1: no scenario line).
  std::vector<int> cmdOrigin;
  plat::SceneObject* Bg = nullptr;
  plat::SceneObject* Curtain = nullptr;
  plat::Animator* CurtainAnim = nullptr;
  plat::TweenHandle TwHeart;  ///< Stays empty: the heart effect has no object to move.
  plat::TweenHandle TwInOut;
  plat::TweenHandle TwBg;
  plat::TweenHandle TwSky;
  plat::LegacyAnimation* anim = nullptr;
  std::array<plat::Vec3, 3> HimeDiveIn{{{-400, -929, 0}, {-400, -700, 0}, {-84, 120, 0}}};
  std::array<plat::Vec3, 3> HimeDiveOut{{{-84, 120, 0}, {60, 50, 0}, {447, -929, 0}}};
  std::array<std::string, 3> Scenes{"Title", "Game", "ShowMaking"};
  BgState BgBlack = BgState::BLACK;
  bool BgIsBlack = true;

 private:
  std::vector<Origin> origins_;
  int origin_ = -1;
  std::optional<Origin> from_;  ///< Where the entry being played came from.

  using Handler = void (AnimEngine::*)(const CmdFields&);
  /// One opcode: how it plays, and what of it `RecordOnly` leaves (nothing when null).
  struct Opcode {
    Handler handler = nullptr;
    Handler record = nullptr;
    bool needsGame = false;  ///< Acts on the game scene's objects.
  };
  static const std::array<Opcode, 61>& OpcodeTable();

  void TickLongPress();
  void TickMosaic();
  void PlayEntry();
  void PlayWait(const std::string& entry);
  void PlayText(const std::string& chunk);
  void Dispatch(std::string_view entry, const Origin* from, bool recordOnly);
  /// A backdrop command of the background record, written into the record; nothing (logged)
  /// when malformed.
  std::optional<BgCommand> Backdrop(const CmdFields& f);
  /// The same in two steps: read, then written into the record.
  std::optional<BgCommand> ReadBackdrop(const CmdFields& f);
  bool WriteBackdrop(const CmdFields& f, const BgCommand& c);
  bool FastReveal() const;
  bool DeferredWaitQueued() const;

  /// The curtain sub-opcode of a command 22 that fits this scene, written into the record.
  std::optional<int> CurtainSub(const CmdFields& f);
  /// Opcode 22 as played, or as `RecordOnly` leaves it.
  void Curtain22(const CmdFields& f, bool played);
  /// Opcode 5: the speaker's face takes an expression, with its entrance or without.
  void Expression(const CmdFields& f, bool entrance);
  /// The face at stage position p leaves at once, as its exit leaves it.
  void FaceGone(int p);

  // Opcodes played here.
  void Op0Continue(const CmdFields& f);
  void Op5Expression(const CmdFields& f);
  void Op7SpeechMark(const CmdFields& f);
  void Op8NameBox(const CmdFields& f);
  void Op17Bobon(const CmdFields& f);
  void Op23LoadScene(const CmdFields& f);
  // Opcodes of the game scene's stage (AnimEngineBg.cpp, AnimEngineFaces.cpp).
  void Op3Heart(const CmdFields& f);
  void Op6FaceMotion(const CmdFields& f);
  void Op12HimeB1(const CmdFields& f);
  void Op20Background(const CmdFields& f);
  void Op21EyeCatch(const CmdFields& f);
  void Op22Curtain(const CmdFields& f);
  void Op24Mosaic(const CmdFields& f);
  void Op26WideBg(const CmdFields& f);
  void Op27Layout(const CmdFields& f);
  void Op28Pan(const CmdFields& f);
  void Op42FaceIn(const CmdFields& f);
  void Op43FaceOut(const CmdFields& f);
  void Op44FaceSlideY(const CmdFields& f);
  void Op45FaceRise(const CmdFields& f);
  void Op46DwnFaceIn(const CmdFields& f);
  // What the opcodes that leave something lasting leave, for `RecordOnly`.
  void Rec5Expression(const CmdFields& f);
  void Rec6FaceExit(const CmdFields& f);
  void RecBackdrop(const CmdFields& f);
  void Rec22Curtain(const CmdFields& f);
  void Rec43FaceOut(const CmdFields& f);
  // The sound command (AnimEngineSound.cpp): played, and as the skip records it, the music only.
  void Op60Sound(const CmdFields& f);
  void Rec60Music(const CmdFields& f);
};

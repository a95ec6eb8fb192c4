#pragma once
// The system data store: system variables and flags, the user identifier, the current save
// record, the ten save slots and the read-line flags, kept in the key-value store.
//
// One instance per process, held by the live `Save::Owner` (the game context's): `Create` builds it
// over a store (the application's, or an in-memory one in tests, replacing any earlier instance)
// and `Instance` returns it; it ends with its owner. Construction reads the
// system record "KPW_System" and the ten slot records; from then on memory is the master copy and
// `DataSave` writes it through. A malformed stored record is treated as absent and the defaults
// stay. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "persist/SkipFlag.h"
#include "persist/SlotPictures.h"
#include "persist/SvUnit.h"
#include "platform/InstanceOwner.h"

namespace plat {
class KeyValueStore;
}

class Save {
 public:
  /// Indices of `SysVar`.
  enum SVCmd { Language = 0, Progress = 1 };
  /// Values of the progress variable `SysVar[1]`; compare against them as thresholds.
  enum ProgressValue { None = 0, Sc1End = 1, Sc2End = 4 };

  static constexpr int UnitLength = 10;
  static constexpr const char* SystemKey = "KPW_System";
  static constexpr const char* SkipKey = "KPW_Skip";

  /// Holds the instance; one at a time (a second one alive stops the process).
  struct Owner : plat::InstanceOwner<Save> {
    Owner()
        : InstanceOwner(
              "a second owner of the system data (Save) while one is live: build one game "
              "context at a time") {}
  };

  /// The instance built by the last `Create` (a programming error before the first one).
  static Save& Instance();
  /// Builds the instance over `store` in the live owner, replacing an earlier one (a programming
  /// error without a live owner). `loadText` reads the line-number files of the read-line flags;
  /// without it every flag set has no entries.
  static Save& Create(plat::KeyValueStore& store, SkipFlag::TextLoader loadText = {});

  Save(const Save&) = delete;
  Save& operator=(const Save&) = delete;

  std::string Uid;
  std::array<int, 5> SysVar{};
  std::array<int, 5> SysFlg{};
  SvUnit sv;
  /// The music of the game being played ("" for none). It is kept beside the save record, not
  /// in it: a slot stores it under its own key, `MusicKey`, in the commit that stores the slot.
  std::string Music;
  std::array<SvUnit, UnitLength> UnitsDt;
  int ExecScn = -1;
  std::array<int, 3> SysCipher;
  /// The read-line flag sets of scenario files 1 to 3; empty until the first `SkipInit`.
  std::vector<SkipFlag> Skip;
  int LastSkipLnum = 0;
  /// The slots' pictures, in `PicturesFolder`.
  SlotPictures Pictures;
  /// Where the slots' pictures of every instance built from now on live ("": no pictures); the
  /// application sets it to "slots" in the data folder.
  static std::string PicturesFolder;

  /// Sets `Uid`; a value containing "#" would make the system record unreadable, so it is
  /// refused with a logged error (false).
  bool SetUid(std::string uid);

  /// Stores the read-line record and the system record, then commits the store; false when the
  /// commit failed (the changes stay pending in the store).
  bool DataSave();
  /// Reads the system record; true when a well-formed one was found (else nothing changes).
  bool DataLoad();
  /// The store key of slot num's music: "KPW_music" + num.
  static std::string MusicKey(int num) { return "KPW_music" + std::to_string(num); }
  static std::string IntToX3(int v);
  /// Three hexadecimal digits read back as −2048 … 2047; 0 for anything else.
  static int X3ToInt(std::string_view s);
  void ChangeSeason(int s);
  /// Empties all ten slots, locked ones included (not committed).
  void DelAllSaveData();

  // Read-line flags.
  void SkipInit();
  void SkipSave();
  bool IsSkipSet(int ln);
  bool IsSkip(int ln) const;
  /// Position of ln in the set's list, or of the nearest listed line before it; −1 when there is
  /// none (or ln is outside the set's block index).
  int FindLnum(const SkipFlag& skipFlag, int ln) const;
  void ClearSkipData();

  /// The store the records live in (the content manager's pass-throughs write the same store).
  plat::KeyValueStore& Prefs() const { return *store_; }

 private:
  Save(plat::KeyValueStore& store, SkipFlag::TextLoader loadText);
  /// The flag set of the scenario file being played, or nullptr.
  const SkipFlag* CurrentSkip() const;

  plat::KeyValueStore* store_;
  SkipFlag::TextLoader loadText_;
};

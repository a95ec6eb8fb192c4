#pragma once
// A save record: where a game stands (scenario file and line, scene name, background, faces,
// scenario flags and parameters, time of saving) and its stored form, the slot record under
// "KPW_num" + slot number.
//
// The slot record is ten fields joined by "#"; see `SaveString`. A stored value that is not a
// whole, well-formed slot record is treated as absent: it is parsed completely before anything
// is assigned, so a bad record never leaves a mix of old and new values. Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Save;

class SvUnit {
 public:
  /// The background layout, field 3 of the slot record: five parts joined by ",".
  class BgInfo {
   public:
    /// How background and sky are laid out: the values of `Dir`. The record keeps the number
    /// as stored, so a value the engine does not know survives a round trip and rebuilds no
    /// backdrop.
    enum Layout : int {
      OneScreen = 0,  ///< One screen of background, the sky above it.
      Pan = 1,        ///< A vertical pan between background and sky.
      Wide = 2,       ///< A background several screens wide.
      Overlay = 3,    ///< One screen with an overlay, whose command is kept in `SkyName`.
    };

    int Dir = OneScreen;
    std::string BgName;
    std::string SkyName;
    int Len = 0;
    int Now = 0;

    std::string ToStr() const;
    /// Reads field 3; anything but five parts with numeric first, fourth and fifth parts leaves
    /// the object unchanged (false).
    bool StrTo(std::string_view arg);
  };

  static constexpr int FaceCount = 6;
  static constexpr int FlagCount = 20;
  static constexpr int ParmCount = 20;

  /// An empty record not bound to a store (a slot of `Save` before it binds its slots).
  SvUnit();
  explicit SvUnit(::Save& s);

  ::Save* save = nullptr;     ///< The system data store that owns this record.
  std::int64_t DateTime = 0;  ///< 100 ns ticks since 0001-01-01 00:00 UTC; 0 when empty.
  int Season = 0;
  int Ln = 0;
  std::string SaveName;
  BgInfo Bg;
  /// One entry per stage position; a loaded record may hold fewer than six.
  std::vector<std::string> Face;
  std::vector<std::string> Flook;
  std::array<std::uint8_t, FlagCount> Flags{};
  std::array<int, ParmCount> Parms{};

  /// The face or expression at stage position i, "" where the list has no entry.
  const std::string& FaceAt(int i) const;
  const std::string& FlookAt(int i) const;
  /// Sets an entry, growing a short list with "" entries first.
  void SetFace(int i, std::string key);
  void SetFlook(int i, std::string look);

  /// Six empty faces and expressions, all flags and parameters 0.
  void ClearParms();
  /// The slot record of this object; field 9 is the time of writing.
  std::string SaveString() const;
  /// Fills this object from a slot record; returns `SaveName`, or "" (nothing changed) when s is
  /// not a well-formed slot record.
  std::string LoadString(std::string_view s);
  /// What a slot saved during play stores in place of the record's line and parameters: the
  /// scenario engine knows which line is on screen and how its tokens changed the parameters.
  struct SavePoint {
    int Ln = 0;
    std::array<int, ParmCount> Parms{};
  };
  /// Saves this (the current save record) into slot num and commits the store; during play with
  /// the line and parameters of `at` in place of its own. The record itself is left unchanged.
  /// `picture` (PNG bytes) becomes the slot's picture in the same step; without one the slot
  /// has none.
  void DataSave(int num, const std::optional<SavePoint>& at = std::nullopt,
                const std::optional<std::string>& picture = std::nullopt);
  /// Loads slot num from the store; returns `SaveName` or "".
  std::string DataLoad(int num);
  /// The time of saving in local time, "M/d HH:mm".
  std::string GetSaveDateTime() const;
  /// Empties this record and stores it as slot num (not committed); the slot's picture goes.
  void Del(int num);
  /// Toggles the lock of a full slot and stores it (not committed); returns the menu page to
  /// show next: 23 locked, 24 unlocked, 0 for an empty slot (nothing stored).
  int Lock(int num);
  bool IsLocked() const;

  /// The store key of slot num: "KPW_num" + num.
  static std::string Key(int num);
};

using BgInfo = SvUnit::BgInfo;

#pragma once
// The background record: what the backdrop opcodes (20, 22, 24, 26, 27, 28) leave in the current
// save record's `BgInfo` and in the scroll page, and where background and sky stand for a
// record. The opcodes write the record through `ApplyBgRecord` as they change the pictures; the
// fast skip applies the same effects without pictures or tweens, and places the backdrop for the
// record it rebuilt with `BgPlacement`. One reader (`ReadBgCommand`) takes these commands apart
// for the opcodes, the skip and lint alike.
//
// The record's fields (`BgInfo`):
// - `Dir`: 0 one-screen background; 1 vertical pan between background and sky; 2 a wide
//   background of `Len` screens; 3 a one-screen background with an overlay. The layout reset
//   (27 6) sets 0.
// - `BgName`, `SkyName`: picture names under "lumoxImg/bg/". With `Dir` 3, `SkyName` holds the
//   overlay's stage command without its "$" ("22 6", "22 0" or "24 file x y"), which a resumed
//   game and the skip queue again to bring the overlay back.
// - `Len`: the sky's height (`Dir` 1) or the background's width (`Dir` 2) in screens.
// - `Now`: with `Dir` 1 the layout sub-opcode of 27 that re-creates the view (1 background, 2 sky,
//   5 top of a two-screen sky); with `Dir` 2 the page in view.
//
// Pure: nothing here touches a scene object or logs.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "persist/SvUnit.h"
#include "platform/Math.h"

namespace bg {

/// One screen of background, in canvas units.
inline constexpr float kScreenW = 768;
inline constexpr float kScreenH = 1148;
/// The top of a two-screen sky in view.
inline constexpr float kSkyTopY = -575;

/// The x of a wide background's left edge that puts page `page` in view.
inline float PageX(int page) { return -kScreenW * static_cast<float>(page) - kScreenW / 2; }

}  // namespace bg

/// A backdrop command taken apart: its opcode and sub-opcode and the fields each one reads. The
/// views point into the command's text.
struct BgCommand {
  int op = 0;
  int sub = 0;            ///< 22, 27, 28: the sub-opcode.
  std::string_view name;  ///< 20 the background, 24 the mosaic file, 27 0 the sky.
  std::string_view x, y;  ///< 24: the position as written.
  float fx = 0, fy = 0;
  float width = 0;  ///< 26: screens wide.
  int len = 0;      ///< 26 and 27 0: screens wide or high.
};

/// The space-separated fields of a stage command written without its "$" (the first eight; no
/// backdrop command reads more).
class CommandFields {
 public:
  explicit CommandFields(std::string_view command);
  std::span<const std::string_view> All() const { return {fields_.data(), size_}; }

 private:
  std::array<std::string_view, 8> fields_{};
  std::size_t size_ = 0;
};

/// Whether opcode `op` is one of the backdrop commands.
bool IsBgOpcode(int op);

/// A backdrop command from its fields (field 0 the opcode), or why it is malformed.
std::variant<BgCommand, std::string> ReadBgCommand(std::span<const std::string_view> fields);
/// The same with the opcode already read from field 0.
std::variant<BgCommand, std::string> ReadBgCommand(int op,
                                                   std::span<const std::string_view> fields);

/// Writes what `c` leaves in the record and the scroll page. False, with nothing changed, when a
/// page turn would leave the range of an integer.
bool ApplyBgRecord(const BgCommand& c, BgInfo& bg, int& scrollX);

/// Where background and sky stand for a record: anchored positions and sizes.
struct BgPlacement {
  plat::Vec2 bgAt, bgSize, skyAt, skySize;
};
/// The placement that re-creates a record's view, with the page of a wide background; nothing
/// for an unknown `Dir`.
std::optional<BgPlacement> PlaceFor(const BgInfo& bg, int page);
/// The sky picture that stands above a one-screen or a wide background (`Dir` 0 or 2), which a
/// screen taller than the background shows: the record's `SkyName`, unless that holds an
/// overlay's command (those have spaces, a picture set by a command cannot). Nothing for other
/// layouts.
std::optional<std::string> SkyAbove(const BgInfo& bg);

#include "stage/BgRecord.h"

#include "platform/ContentNumber.h"

namespace {

// Opcode 28 with these sub-opcodes turns to the previous or the next page of a wide background.
constexpr int kPagePrevious = 13;
constexpr int kPageNext = 14;

std::string Missing(std::size_t k) { return "argument " + std::to_string(k) + " is missing"; }

}  // namespace

CommandFields::CommandFields(std::string_view command) {
  // By hand: commands are a few short fields, shorter than a library search is worth.
  std::size_t from = 0;
  for (std::size_t k = 0; k < command.size(); ++k) {
    if (command[k] != ' ') continue;
    fields_[size_++] = command.substr(from, k - from);
    from = k + 1;
    if (size_ + 1 == fields_.size()) {
      // The last field ends at the next space; the rest is left out.
      const std::size_t space = command.find(' ', from);
      fields_[size_++] =
          command.substr(from, space == std::string_view::npos ? space : space - from);
      return;
    }
  }
  fields_[size_++] = command.substr(from);
}

bool IsBgOpcode(int op) {
  return op == 20 || op == 22 || op == 24 || op == 26 || op == 27 || op == 28;
}

std::variant<BgCommand, std::string> ReadBgCommand(std::span<const std::string_view> f) {
  auto op = ks::ReadInt(f[0]);
  if (!op) return std::string("opcode is not an integer");
  return ReadBgCommand(*op, f);
}

std::variant<BgCommand, std::string> ReadBgCommand(int op, std::span<const std::string_view> f) {
  BgCommand c;
  c.op = op;
  const auto integer = [&](std::size_t k, int& out) -> std::optional<std::string> {
    if (k >= f.size()) return Missing(k);
    auto value = ks::ReadInt(f[k]);
    if (!value) return "argument " + std::to_string(k) + " is not an integer";
    out = *value;
    return std::nullopt;
  };
  const auto decimal = [&](std::size_t k, float& out) -> std::optional<std::string> {
    if (k >= f.size()) return Missing(k);
    auto value = ks::ReadDecimal(f[k]);
    if (!value) return "argument " + std::to_string(k) + " is not a number";
    out = *value;
    return std::nullopt;
  };
  switch (c.op) {
    case 20:
      if (f.size() < 2) return Missing(1);
      c.name = f[1];
      break;
    case 24:
      if (f.size() < 2) return Missing(1);
      c.name = f[1];
      if (auto why = decimal(2, c.fx)) return *why;
      if (auto why = decimal(3, c.fy)) return *why;
      c.x = f[2];
      c.y = f[3];
      break;
    case 26:
      if (auto why = decimal(1, c.width)) return *why;
      if (auto why = integer(1, c.len)) return *why;
      break;
    case 22:
    case 28:
      if (auto why = integer(1, c.sub)) return *why;
      break;
    case 27:
      if (auto why = integer(1, c.sub)) return *why;
      if (c.sub == 0) {
        if (f.size() < 3) return Missing(2);
        c.name = f[2];
        if (auto why = integer(3, c.len)) return *why;
      }
      break;
    default: return "opcode " + std::to_string(c.op) + " is no backdrop command";
  }
  return c;
}

bool ApplyBgRecord(const BgCommand& c, BgInfo& bg, int& scrollX) {
  switch (c.op) {
    case 20: bg.BgName = c.name; break;
    case 22:
      if (c.sub == 6) {
        bg.Dir = BgInfo::Overlay;
        bg.SkyName = "22 6";
      } else if (c.sub == 7) {
        // Dir stays 3: a resumed game replays "22 0", which brings no overlay back.
        bg.SkyName = "22 0";
      }
      break;
    case 24:
      bg.Dir = BgInfo::Overlay;
      bg.SkyName = "24 " + std::string(c.name) + " " + std::string(c.x) + " " + std::string(c.y);
      break;
    case 26:
      bg.Dir = BgInfo::Wide;
      bg.Len = c.len;
      bg.Now = 0;
      break;
    case 27:
      if (c.sub >= 10) {
        scrollX = c.sub - 10;
        bg.Now = scrollX;
        break;
      }
      switch (c.sub) {
        case 0:
          bg.SkyName = c.name;
          bg.Len = c.len;
          break;
        case 1: bg.Dir = BgInfo::OneScreen; break;
        case 2:
          // The record names the view too, so that a resumed pan shows the sky, not the ground.
          bg.Dir = BgInfo::Pan;
          bg.Len = 1;
          bg.Now = 2;
          break;
        case 5:
          bg.Dir = BgInfo::Pan;
          bg.Len = 2;
          bg.Now = 5;
          break;
        case 6:
          // The reset leaves a one-screen background with the sky above it and no overlay,
          // whatever the layout was: a record that still named a pan or a wide background
          // would bring that back on resume.
          bg.Dir = BgInfo::OneScreen;
          bg.SkyName = "sky";
          break;
        default: break;
      }
      break;
    case 28:
      if (c.sub >= 10) {
        const int step = c.sub == kPagePrevious ? -1 : c.sub == kPageNext ? 1 : 0;
        auto page = ks::AddInts(scrollX, step);
        if (!page) return false;
        scrollX = *page;
        bg.Now = scrollX;
      } else if (c.sub == 1) {
        bg.Now = 2;
      } else if (c.sub == 2) {
        bg.Now = 1;
      } else if (c.sub == 4) {
        bg.Now = 5;
      }
      break;
    default: break;
  }
  return true;
}

std::optional<std::string> SkyAbove(const BgInfo& bg) {
  if ((bg.Dir != BgInfo::OneScreen && bg.Dir != BgInfo::Wide) || bg.SkyName.empty() ||
      bg.SkyName.find(' ') != std::string::npos)
    return std::nullopt;
  return bg.SkyName;
}

std::optional<BgPlacement> PlaceFor(const BgInfo& bg, int page) {
  using bg::kScreenH;
  using bg::kScreenW;
  const plat::Vec2 screen{kScreenW, kScreenH};
  switch (bg.Dir) {
    case BgInfo::OneScreen:
    case BgInfo::Overlay: return BgPlacement{{0, 0}, screen, {0, kScreenH}, screen};
    case BgInfo::Pan:
      // As layouts 2 and 5 leave it: a one-screen sky in view above the background, or the top of
      // a two-screen sky.
      if (bg.Len == 1) return BgPlacement{{0, -kScreenH}, screen, {0, 0}, screen};
      return BgPlacement{{0, 0}, screen, {0, bg::kSkyTopY}, {kScreenW, 2 * kScreenH}};
    case BgInfo::Wide: {
      // The sky stays one screen above, as the wide background's commands leave it.
      const float len = static_cast<float>(bg.Len);
      return BgPlacement{{bg::PageX(page), 0}, {kScreenW * len, kScreenH}, {0, kScreenH}, screen};
    }
    default: return std::nullopt;
  }
}

#pragma once
// StagePositions: the constant layout tables of the six stage positions (index 0 unused, 1-5 the
// positions; the cat tables have four). The face opcodes and the scenario engine's face placement
// and name box read the same tables.

#include <array>

#include "platform/Math.h"

struct StagePositions {
  static constexpr std::array<int, 6> FaceX{0, -174, 174, 0, -279, 279};
  static constexpr std::array<int, 6> FaceY{0, -62, -62, 120, -313, -313};
  static constexpr std::array<int, 6> FaceDX{0, 420, 420, 600, 210, 210};
  static constexpr std::array<int, 6> FaceDY{0, 1024, 1024, 700, 304, 304};
  static constexpr std::array<int, 6> EmX{0, -25, 25, 0, 5, -5};
  static constexpr std::array<int, 2> EmHimeDx{-70, 5};
  static constexpr std::array<int, 6> TalkX{0, -250, 250, 0, -292, 292};
  static constexpr std::array<int, 6> TalkY{0, -216, -216, -196, -480, -480};
  static constexpr std::array<plat::Vec2, 6> SerifuXY{
      {{0, 0}, {24, -18}, {36, -18}, {30, -15}, {26, -22}, {34, -22}}};
  static constexpr std::array<int, 5> NekoX{0, -212, 212, 0, -104};
  static constexpr std::array<int, 5> NekoY{0, -315, -315, -446, -175};
  static constexpr std::array<int, 5> NekoDX{0, 344, 344, 512, 560};
  static constexpr std::array<int, 5> NekoDY{0, 520, 520, 272, 800};
};

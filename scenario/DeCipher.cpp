#include "scenario/DeCipher.h"

#include <algorithm>

DeCipher::DeCipher(int seed) : Add(AddTable), Mull(MullTable), place(seed & 3) {}

void DeCipher::execInPlace(std::span<std::uint8_t> bytes) {
  for (std::uint8_t& b : bytes) {
    const int a = place;
    const int k = Mull[a] * Add[a];
    b = static_cast<std::uint8_t>(b ^ (k & 0xFF));
    Add[a] = (Add[a] + k / AddDivisor) & 0xFF;
    place = (k / IndexDivisor) & 3;
  }
}

std::vector<std::uint8_t>* DeCipher::exec(const std::vector<std::uint8_t>* src,
                                          std::vector<std::uint8_t>* dst) {
  if (src == nullptr || dst == nullptr || src->size() < dst->size()) return nullptr;
  if (src != dst) std::copy(src->begin(), src->begin() + dst->size(), dst->begin());
  execInPlace(*dst);
  return dst;
}

std::optional<std::vector<std::uint8_t>> DeCipher::DeCompress(std::span<const std::uint8_t> s) {
  Error.clear();
  ZeroFilled = false;
  Out.clear();
  OutLen = 0;
  IRead = 3;
  const auto fail = [this](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
    Error = "corrupt stream at byte " + std::to_string(IRead) + ": " + why;
    Out.clear();
    return std::nullopt;
  };
  if (s.size() < 3) {
    IRead = 0;
    return fail("shorter than its 3-byte header");
  }
  const int size = s[0] * 65536 + s[1] * 256 + s[2];
  Out.assign(size, 0);
  const int inLen = static_cast<int>(s.size());
  while (IRead < inLen) {
    const int c = s[IRead];
    if (c < 0x40) {
      const int n = c + 1;
      if (IRead + 1 + n > inLen) return fail("a literal run needs bytes beyond the end");
      if (OutLen + n > size) return fail("a literal run writes beyond the header's length");
      std::copy_n(s.begin() + IRead + 1, n, Out.begin() + OutLen);
      OutLen += n;
      IRead += c + 2;
      continue;
    }
    if (IRead + 2 > inLen) return fail("a match needs a second byte beyond the end");
    int length, distance;
    if (c < 0x80) {
      length = 2;
      distance = (c & 0x3F) + 3;
      if (OutLen + 3 > size) return fail("a short match writes beyond the header's length");
    } else {
      length = ((c >> 4) & 7) + 3;
      distance = (((c & 0x0F) << 8) | s[IRead + 1]) + 3;
      if (OutLen + length > size) return fail("a long match writes beyond the header's length");
    }
    if (distance > OutLen) return fail("a match reaches before the first output byte");
    for (int i = 0; i < length; ++i, ++OutLen) Out[OutLen] = Out[OutLen - distance];
    if (c < 0x80) Out[OutLen++] = s[IRead + 1];
    IRead += 2;
  }
  ZeroFilled = OutLen < size;
  return std::move(Out);
}

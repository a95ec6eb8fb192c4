#include "tools/ScnPacker.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>

#include "platform/Utf8.h"
#include "scenario/DeCipher.h"
#include "scenario/ScnFile.h"
#include "scenario/ScnLine.h"
#include "scenario/TextCodec.h"

namespace {

constexpr int kMinDistance = 3;
constexpr int kShortMaxDistance = 66;
constexpr int kLongMaxDistance = 4098;
constexpr int kMaxLiteral = 64;
constexpr int kMinLong = 3;
constexpr int kMaxLong = 10;

// What the parse chose at a position: a literal run of `length` bytes, or a match.
enum class Kind : std::uint8_t { Literal, Short, Long };
struct Step {
  Kind kind = Kind::Literal;
  std::uint8_t length = 0;
};

// Per position: the longest match over the window (capped at 10) and the nearest 2-byte match.
struct Matches {
  std::vector<std::uint8_t> longLength;
  std::vector<std::uint16_t> longDistance;
  std::vector<std::uint8_t> shortDistance;  // 0 when there is none.
};

Matches FindMatches(std::span<const std::uint8_t> d) {
  const std::size_t n = d.size();
  Matches m{std::vector<std::uint8_t>(n), std::vector<std::uint16_t>(n),
            std::vector<std::uint8_t>(n)};
  constexpr std::size_t kRing = 8192;  // More than the window, so live chain links survive.
  std::vector<std::int32_t> head(1 << 16, -1), prev(kRing, -1), lastPair(1 << 16, -1);
  const auto hash3 = [&](std::size_t p) {
    return ((d[p] << 16 | d[p + 1] << 8 | d[p + 2]) * 2654435761u) >> 16;
  };
  const auto pair = [&](std::size_t p) { return d[p] << 8 | d[p + 1]; };
  for (std::size_t i = 0; i < n; ++i) {
    // Positions become candidates once they lie at the smallest distance a token can express.
    if (i >= kMinDistance) {
      const std::size_t q = i - kMinDistance;
      lastPair[pair(q)] = static_cast<std::int32_t>(q);
      const std::uint32_t h = hash3(q);
      prev[q % kRing] = head[h];
      head[h] = static_cast<std::int32_t>(q);
    }
    if (i + 1 < n) {
      const std::int32_t q = lastPair[pair(i)];
      if (q >= 0 && static_cast<int>(i) - q <= kShortMaxDistance)
        m.shortDistance[i] = static_cast<std::uint8_t>(i - q);
    }
    if (i + kMinLong > n) continue;
    const int limit = static_cast<int>(std::min<std::size_t>(kMaxLong, n - i));
    const std::uint32_t h = hash3(i);
    int best = 0;
    for (std::int32_t q = head[h]; q >= 0 && static_cast<int>(i) - q <= kLongMaxDistance;
         q = prev[q % kRing]) {
      int len = 0;
      while (len < limit && d[q + len] == d[i + len]) ++len;
      if (len > best) {
        best = len;
        m.longDistance[i] = static_cast<std::uint16_t>(i - q);
        if (best == limit) break;
      }
    }
    if (best >= kMinLong) m.longLength[i] = static_cast<std::uint8_t>(best);
  }
  return m;
}

void PutHeader(std::vector<std::uint8_t>& out, std::size_t size) {
  out.push_back(static_cast<std::uint8_t>(size >> 16));
  out.push_back(static_cast<std::uint8_t>(size >> 8));
  out.push_back(static_cast<std::uint8_t>(size));
}

}  // namespace

std::vector<std::uint8_t> CompressScn(std::span<const std::uint8_t> d) {
  const std::size_t n = d.size();
  const Matches m = FindMatches(d);
  // cost[i]: the fewest bytes that encode d[i..n); steps[i]: the first token of that encoding.
  // A literal run from i to j costs 1 + (j - i) + cost[j], so the best run ending point is the
  // smallest j + cost[j] among the next 64 positions: a sliding minimum kept in `window`.
  std::vector<std::uint32_t> cost(n + 1, 0);
  std::vector<Step> steps(n + 1);
  std::deque<std::size_t> window{n};  // Ends j with increasing j + cost[j], nearest first.
  for (std::size_t i = n; i-- > 0;) {
    if (window.back() > i + kMaxLiteral) window.pop_back();
    const std::size_t j = window.back();
    std::uint32_t best = static_cast<std::uint32_t>(1 + (j - i) + cost[j]);
    Step step{Kind::Literal, static_cast<std::uint8_t>(j - i)};
    if (m.shortDistance[i] != 0 && i + 3 <= n && 2 + cost[i + 3] < best)
      best = 2 + cost[i + 3], step = {Kind::Short, 3};
    for (int len = kMinLong; len <= m.longLength[i]; ++len) {
      if (2 + cost[i + len] < best)
        best = 2 + cost[i + len], step = {Kind::Long, static_cast<std::uint8_t>(len)};
    }
    cost[i] = best;
    steps[i] = step;
    while (!window.empty() && window.front() + cost[window.front()] >= i + cost[i])
      window.pop_front();
    window.push_front(i);
  }
  std::vector<std::uint8_t> out;
  out.reserve(3 + cost[0]);
  PutHeader(out, n);
  for (std::size_t i = 0; i < n; i += steps[i].length) {
    const Step s = steps[i];
    if (s.kind == Kind::Literal) {
      out.push_back(static_cast<std::uint8_t>(s.length - 1));
      out.insert(out.end(), d.begin() + i, d.begin() + i + s.length);
    } else if (s.kind == Kind::Short) {
      out.push_back(static_cast<std::uint8_t>(0x40 | (m.shortDistance[i] - kMinDistance)));
      out.push_back(d[i + 2]);
    } else {
      const int dist = m.longDistance[i] - kMinDistance;
      out.push_back(static_cast<std::uint8_t>(0x80 | (s.length - kMinLong) << 4 | dist >> 8));
      out.push_back(static_cast<std::uint8_t>(dist & 0xFF));
    }
  }
  return out;
}

std::size_t ExhaustiveCompressedSize(std::span<const std::uint8_t> d) {
  const std::size_t n = d.size();
  // Whether the bytes at i equal those `dist` before them for `len` bytes, copying as the
  // decoder does (a match may overlap what it produces).
  const auto matches = [&](std::size_t i, std::size_t dist, std::size_t len) {
    for (std::size_t k = 0; k < len; ++k)
      if (d[i + k] != d[i + k - dist]) return false;
    return true;
  };
  std::vector<std::size_t> cost(n + 1, 0);
  for (std::size_t i = n; i-- > 0;) {
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (std::size_t len = 1; len <= kMaxLiteral && i + len <= n; ++len)
      best = std::min(best, 1 + len + cost[i + len]);
    for (std::size_t dist = kMinDistance; dist <= kLongMaxDistance && dist <= i; ++dist) {
      if (dist <= kShortMaxDistance && i + 3 <= n && matches(i, dist, 2))
        best = std::min(best, 2 + cost[i + 3]);
      for (std::size_t len = kMinLong; len <= kMaxLong && i + len <= n; ++len)
        if (matches(i, dist, len)) best = std::min(best, 2 + cost[i + len]);
    }
    cost[i] = best;
  }
  return 3 + cost[0];
}

std::string ScnLnumText(const std::vector<std::string>& lines) {
  std::string out = "0\n";
  int last = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (scn::ReadLine(lines[k]).type != 4) continue;
    // Lines 0 and 1 count alike for the read-line bookkeeping, and 0 is the leading marker.
    const int listed = std::max<int>(1, static_cast<int>(k));
    if (listed == last) continue;
    out += std::to_string(listed) + "\n";
    last = listed;
  }
  return out + "9999\n";
}

std::optional<std::size_t> FirstIllFormedUtf8(std::span<const std::uint8_t> bytes) {
  // The one reader replaces what is ill-formed: the first difference is the first such byte.
  const std::string valid = plat::wellFormedUtf8(bytes);
  const auto bad =
      std::mismatch(bytes.begin(), bytes.end(), valid.begin(), valid.end(),
                    [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); })
          .first;
  if (bad == bytes.end()) return std::nullopt;
  return static_cast<std::size_t>(bad - bytes.begin());
}

std::size_t ScnPackErrorLine(std::string_view text) {
  if (text.size() <= DeCipher::MaxLength) return kMaxScnLines + 1;
  return 1 + static_cast<std::size_t>(
                 std::count(text.begin(), text.begin() + DeCipher::MaxLength, '\n'));
}

std::optional<PackedScn> PackScn(std::string_view text, int fileNumber, std::string& error) {
  if (text.size() > DeCipher::MaxLength) {
    error = "the scenario has " + std::to_string(text.size()) +
            " bytes; a scenario file holds at most " + std::to_string(DeCipher::MaxLength);
    return std::nullopt;
  }
  std::vector<std::string> lines = SplitLines(text);
  const std::size_t count = lines.back().empty() ? lines.size() - 1 : lines.size();
  if (count > kMaxScnLines) {
    error = "the scenario has " + std::to_string(count) +
            " lines; the read-line flags track at most " + std::to_string(kMaxScnLines);
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::vector<std::uint8_t> stream = CompressScn({bytes, text.size()});
  DeCipher(fileNumber).execInPlace(stream);
  return PackedScn{Base64Encode(stream) + "\n", ScnLnumText(lines)};
}

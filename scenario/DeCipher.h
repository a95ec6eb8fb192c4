#pragma once
// The scenario file decoder: a descrambler that removes a seed-dependent XOR mask and a
// decompressor that expands a small LZ-style token stream.
//
// One instance serves one file, since the descrambler's state moves on with every byte. The
// decompressor checks every token against the input and output before applying it (far from both
// ends one check covers any token): a corrupt stream yields nothing and a reason in `Error`, never
// a read or write outside a buffer. Both steps are single passes over memory, which the decoder
// runs as one; the output is allocated once, at the header's size.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class DeCipher {
 public:
  /// The fixed tables and divisors of the mask; the packer scrambles with the very same ones.
  /// Each adder entry only ever changes by its own step, A -> (A + Mull * A / AddDivisor) & 0xFF;
  /// from these starting values every entry runs round a cycle of 96 to 199 values that never
  /// holds 0, so the mask cannot fall into the all-zero state that an entry of 0 would cause.
  static constexpr std::array<int, 4> AddTable{98, 147, 21, 82};
  static constexpr std::array<int, 4> MullTable{164, 11, 147, 28};
  static constexpr int AddDivisor = 6;
  static constexpr int IndexDivisor = 11;
  /// The largest text the 3-byte length header can announce.
  static constexpr std::size_t MaxLength = 0xFFFFFF;

  explicit DeCipher(int seed);

  /// The descrambler: dst[i] = src[i] XOR the next mask byte. src and dst may be the same array.
  /// Returns dst; nullptr (changing nothing) when either is missing or src is shorter than dst.
  std::vector<std::uint8_t>* exec(const std::vector<std::uint8_t>* src,
                                  std::vector<std::uint8_t>* dst);
  /// The same steps over a span in place (the packer's scrambler and the decoder's fast path).
  void execInPlace(std::span<std::uint8_t> bytes);

  /// The decompressor: exactly the header's length of bytes, or nothing when the stream is
  /// corrupt (`Error` says why). Bytes the tokens leave unwritten stay 0 (`ZeroFilled` is set).
  std::optional<std::vector<std::uint8_t>> DeCompress(std::span<const std::uint8_t> s);
  /// `exec` over `bytes` in place and then `DeCompress`, in one pass with the same result and
  /// state: the descrambler runs a little ahead of the decompressor, so that the two overlap.
  std::optional<std::vector<std::uint8_t>> DecodeInPlace(std::span<std::uint8_t> bytes);

  int IRead = 0;
  std::vector<std::uint8_t> Out;
  int OutLen = 0;
  std::array<int, 4> Add;
  std::array<int, 4> Mull;
  int place = 0;

  /// Why the last `DeCompress` failed, with the offset of the token at fault.
  std::string Error;
  /// Whether the last `DeCompress` ended on a token boundary before the header's length.
  bool ZeroFilled = false;

 private:
  /// The decompressor, calling ahead(n) before it reads below byte n of `s`.
  template <class Ahead>
  std::optional<std::vector<std::uint8_t>> Expand(std::span<const std::uint8_t> s, Ahead&& ahead);
};

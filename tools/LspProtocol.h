#pragma once
// The wire of the Language Server Protocol: messages framed by "Content-Length" headers, file
// URIs, and positions counted in UTF-16 code units.
//
// `LspFramer` takes bytes as they arrive and hands out whole message bodies. A header block that
// is malformed (no or a bad "Content-Length", a header line without a colon, a body larger than
// `kMaxBody`) is reported once and dropped, its body skipped when its length is known, so one bad
// message never stalls the ones after it. A refused body is dropped as it arrives, not kept.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lsp {

/// Bodies above this size are refused (skipped unread): no editor sends a story file this big.
constexpr std::size_t kMaxBody = 64u << 20;

/// A framing problem: what was wrong, for the server's log.
struct FrameError {
  std::string reason;
};

class LspFramer {
 public:
  /// Appends bytes as they came in.
  void Feed(std::string_view bytes);
  /// The next whole body, a framing error, or nothing while a message is incomplete.
  std::optional<std::variant<std::string, FrameError>> Next();

 private:
  std::string buffer_;
  std::size_t skip_ = 0;  // Bytes of a refused body still to drop.
};

/// One message with its header, ready to write.
std::string Frame(std::string_view body);

/// The path of a "file://" URI ("%E3%81%82" decoded); nothing for another scheme.
std::optional<std::string> PathOfUri(std::string_view uri);
/// The "file://" URI of an absolute path, with every byte outside the unreserved set escaped.
std::string UriOfPath(std::string_view path);

/// The UTF-16 length of the UTF-8 text before byte `offset`.
int Utf16Column(std::string_view line, std::size_t offset);
/// The byte offset of UTF-16 column `column` (the end of the line when past it; inside a
/// character, its start).
std::size_t ByteOffset(std::string_view line, int column);

}  // namespace lsp

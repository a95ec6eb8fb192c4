/*
 * Turns a byte stream into message bodies and back, and converts between the editor's addresses
 * and the program's: file URIs to paths, UTF-16 columns to UTF-8 byte offsets. Bytes collect in
 * one buffer until a header block and its announced body are both there, then leave it together. A
 * refused body leaves a count of bytes to drop, which is worked off before the next header is
 * looked for, so Next is to be called until it returns nothing.
 */
#include "tools/LspProtocol.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lsp {

namespace {

// A header block longer than this is no LSP header.
constexpr std::size_t kMaxHeader = 8u << 10;

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The body length a header block announces, or why it announces none.
std::variant<std::size_t, FrameError> BodyLength(std::string_view header) {
  // The last Content-Length wins when a header repeats it, and other header names are passed over.
  std::optional<std::size_t> length;
  while (!header.empty()) {
    const std::size_t end = std::min(header.find("\r\n"), header.size());
    const std::string_view line = header.substr(0, end);
    header.remove_prefix(std::min(end + 2, header.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      return FrameError{"a header line without a colon: " + std::string(line.substr(0, 80))};
    if (!SameName(Trim(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view value = Trim(line.substr(colon + 1));
    std::size_t n = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be digits: "12x" stops at the x, and an empty, signed or overflowing
    // value sets ec.
    if (ec != std::errc() || ptr != value.data() + value.size())
      return FrameError{"Content-Length \"" + std::string(value.substr(0, 40)) +
                        "\" is not a number"};
    length = n;
  }
  if (!length) return FrameError{"a header without Content-Length"};
  return *length;
}

int Utf16Units(unsigned char lead) {
  if ((lead & 0xC0) == 0x80) return 0;  // A continuation byte.
  return lead >= 0xF0 ? 2 : 1;          // Beyond the BMP: a surrogate pair.
}

}  // namespace

void LspFramer::Feed(std::string_view bytes) { buffer_.append(bytes); }

std::optional<std::variant<std::string, FrameError>> LspFramer::Next() {
  // The rest of a refused body goes first; otherwise its bytes would be searched for a header.
  // With 100 bytes to skip and 60 buffered, 40 remain and the call waits for more.
  if (skip_ > 0) {
    const std::size_t n = std::min(skip_, buffer_.size());
    buffer_.erase(0, n);
    skip_ -= n;
    if (skip_ > 0) return std::nullopt;
  }
  const std::size_t end = buffer_.find(kHeaderEnd);
  if (end == std::string::npos) {
    if (buffer_.size() <= kMaxHeader) return std::nullopt;
    buffer_.clear();
    return FrameError{"a header longer than 8 KiB"};
  }
  const auto length = BodyLength(std::string_view(buffer_).substr(0, end));
  const std::size_t bodyAt = end + kHeaderEnd.size();
  if (const auto* error = std::get_if<FrameError>(&length)) {
    buffer_.erase(0, bodyAt);
    return *error;
  }
  const std::size_t size = std::get<std::size_t>(length);
  if (size > kMaxBody) {
    buffer_.erase(0, bodyAt);
    skip_ = size;
    return FrameError{"a body of " + std::to_string(size) + " bytes, more than " +
                      std::to_string(kMaxBody)};
  }
  // Nothing is consumed while the body is incomplete, so the next call reads the same header
  // again.
  if (buffer_.size() - bodyAt < size) return std::nullopt;
  std::string body = buffer_.substr(bodyAt, size);
  buffer_.erase(0, bodyAt + size);
  return body;
}

std::string Frame(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

std::optional<std::string> PathOfUri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size() || !SameName(uri.substr(0, scheme.size()), scheme))
    return std::nullopt;
  uri.remove_prefix(scheme.size());
  // Drops nine characters, not ten, to keep the slash that starts the path.
  if (uri.starts_with("localhost/")) uri.remove_prefix(9);
  if (!uri.starts_with('/')) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    unsigned value = 0;
    // An escape needs two hex digits; otherwise the percent sign is kept as it stands. Each escape
    // yields one byte, so a multibyte character is put together from several.
    if (uri[i] == '%' && i + 2 < uri.size() &&
        std::from_chars(uri.data() + i + 1, uri.data() + i + 3, value, 16).ptr ==
            uri.data() + i + 3) {
      path.push_back(static_cast<char>(value));
      i += 2;
    } else {
      path.push_back(uri[i]);
    }
  }
  return path;
}

std::string UriOfPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      uri.push_back(kHex[b >> 4]);
      uri.push_back(kHex[b & 15]);
    }
  }
  return uri;
}

int Utf16Column(std::string_view line, std::size_t offset) {
  int column = 0;
  for (std::size_t i = 0; i < std::min(offset, line.size()); ++i)
    column += Utf16Units(static_cast<unsigned char>(line[i]));
  return column;
}

// In "aあb", column 2 passes one unit for "a" and one for "あ" and gives byte 4. For a character of
// two units at the start, column 1 gives byte 0, since 0 + 2 exceeds 1.
std::size_t ByteOffset(std::string_view line, int column) {
  int units = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int n = Utf16Units(static_cast<unsigned char>(line[i]));
    if (n == 0) continue;
    if (units + n > column) return i;
    units += n;
  }
  return line.size();
}

}  // namespace lsp

#pragma once
// The size of a picture in pixels, read from the head of its file (PNG, JPEG or SVG) without
// decoding it, for tools that show it to a writer. Bytes that are no such picture, or an SVG
// whose size is neither in "width" and "height" nor in "viewBox", give nothing.

#include <optional>
#include <string_view>

struct PictureSize {
  int width = 0;
  int height = 0;
};

std::optional<PictureSize> ReadPictureSize(std::string_view bytes);

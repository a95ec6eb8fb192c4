/*
 * Turns fields of a parsed JSON document into typed values and throws at the first one that
 * doesn't fit. The `read` overloads look a key up with `member`, return early when it is absent,
 * and otherwise check the type before converting. Numbers, alone or inside vectors, pass through
 * `asNumber`, which holds the range rule, and colour strings through `parseColor`. Rejected values
 * are reported through `fail`, which puts the field name ahead of the reason.
 */
#include "platform/JsonRead.h"

#include <charconv>
#include <cmath>

#include "platform/FloatChars.h"

namespace plat::jsonread {

void fail(std::string_view field, std::string_view what) {
  if (field.empty()) throw JsonReadError(std::string(what));
  throw JsonReadError(std::string(field) + ": " + std::string(what));
}

std::string fieldName(std::string_view where, std::string_view key) {
  if (where.empty()) return std::string(key);
  return std::string(where) + "." + std::string(key);
}

void onlyKeys(const json& object, std::initializer_list<std::string_view> allowed,
              std::string_view where) {
  // Check that the value is an object before calling this: on an iterator over an array,
  // nlohmann's key() throws its own exception, which a handler for JsonReadError misses.
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (auto key : allowed) known = known || key == it.key();
    if (!known) fail(fieldName(where, it.key()), "unknown field");
  }
}

const json& requireObject(const json& value, std::string_view field) {
  if (!value.is_object()) fail(field, "expected an object");
  return value;
}

namespace {

// The pointer is into `object` and must not outlive it. An explicit null counts as present, so the
// callers' type checks reject it instead of keeping the default.
const json* member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string shortest(float value) {
  char buffer[32];
  auto end = floatToChars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace

float asNumber(const json& value, std::string_view field, float lo, float hi) {
  if (!value.is_number()) fail(field, "expected a number");
  // Compared in single precision, as stored: a key at 0.7 s of a 0.7 s clip is at its end.
  const double d = value.get<double>();
  const float f = static_cast<float>(d);
  // The finite test uses the double, the bounds use the float. With hi = 0.7f, about 0.699999988,
  // the text 0.7 would exceed it as a double but equals it once narrowed.
  if (!std::isfinite(d) || f < lo || f > hi)
    fail(field, "must be between " + shortest(lo) + " and " + shortest(hi));
  return f;
}

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void read(const json& object, const char* key, std::string_view field, bool& out) {
  const json* v = member(object, key);
  if (!v) return;
  if (!v->is_boolean()) fail(field, "expected true or false");
  out = v->get<bool>();
}

void read(const json& object, const char* key, std::string_view field, std::string& out) {
  const json* v = member(object, key);
  if (!v) return;
  if (!v->is_string()) fail(field, "expected a string");
  out = v->get<std::string>();
}

void read(const json& object, const char* key, std::string_view field, float& out, float lo,
          float hi) {
  if (const json* v = member(object, key)) out = asNumber(*v, field, lo, hi);
}

void read(const json& object, const char* key, std::string_view field, Vec2& out, float lo,
          float hi) {
  const json* v = member(object, key);
  if (!v) return;
  if (!v->is_array() || v->size() != 2) fail(field, "expected [x, y]");
  out = {asNumber((*v)[0], field, lo, hi), asNumber((*v)[1], field, lo, hi)};
}

Vec3 asVec(const json& value, std::string_view field, float lo, float hi, float z) {
  if (!value.is_array() || value.size() < 2 || value.size() > 3)
    fail(field, "expected [x, y] or [x, y, z]");
  return {asNumber(value[0], field, lo, hi), asNumber(value[1], field, lo, hi),
          value.size() == 3 ? asNumber(value[2], field, lo, hi) : z};
}

void read(const json& object, const char* key, std::string_view field, Vec3& out, float lo,
          float hi) {
  // The z already in `out` goes in as the fallback and is not range-checked.
  if (const json* v = member(object, key)) out = asVec(*v, field, lo, hi, out.z);
}

// Pairs of digits fill the channels in order, and alpha keeps its 1 when only three pairs are
// given: "#FF8000" gives 1, 128 / 255 = 0.502, 0 and 1. The length test keeps `i + 1` inside the
// text. `out` is written only after every digit has passed.
bool parseColor(std::string_view text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  float channels[4] = {1, 1, 1, 1};
  for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
    const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

Color asColor(const json& value, std::string_view field) {
  Color c;
  if (!value.is_string() || !parseColor(value.get_ref<const std::string&>(), c))
    fail(field, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  return c;
}

void readColor(const json& object, const char* key, std::string_view field, Color& out) {
  if (const json* v = member(object, key)) out = asColor(*v, field);
}

}  // namespace plat::jsonread

#pragma once
// Checked readers of JSON fields for the layout and animation parsers.
//
// Each reader takes the enclosing object, the key and the dotted name of the field for messages;
// a missing optional field leaves the destination untouched. A wrong type or a value outside its
// range throws `JsonReadError` with a message that names the field; the parsers catch it and add
// the file and object path.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace plat::jsonread {

using nlohmann::json;

struct JsonReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(std::string_view field, std::string_view what);

/// Rejects keys that are not in `allowed` (a misspelt key is an error, not a silent default).
void onlyKeys(const json& object, std::initializer_list<std::string_view> allowed,
              std::string_view where);
const json& requireObject(const json& value, std::string_view field);

void read(const json& object, const char* key, std::string_view field, bool& out);
void read(const json& object, const char* key, std::string_view field, std::string& out);
/// A finite number in [lo, hi].
void read(const json& object, const char* key, std::string_view field, float& out, float lo,
          float hi);
/// [x, y] with each in [lo, hi].
void read(const json& object, const char* key, std::string_view field, Vec2& out, float lo,
          float hi);
/// [x, y] or [x, y, z] with each in [lo, hi]; a missing z keeps the destination's.
void read(const json& object, const char* key, std::string_view field, Vec3& out, float lo,
          float hi);
/// "#RRGGBB" or "#RRGGBBAA".
void readColor(const json& object, const char* key, std::string_view field, Color& out);
bool parseColor(std::string_view text, Color& out);

// The same checks on a value that is already at hand (an array element).
float asNumber(const json& value, std::string_view field, float lo, float hi);
/// [x, y] (z = `z`) or [x, y, z].
Vec3 asVec(const json& value, std::string_view field, float lo, float hi, float z);
Color asColor(const json& value, std::string_view field);

/// "where.key", or "key" when `where` is empty.
std::string fieldName(std::string_view where, std::string_view key);

}  // namespace plat::jsonread

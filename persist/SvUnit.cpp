/*
 * Turns a save record into one line of text and back, and keeps slots in the store through the
 * owning `Save`. `DataSave` runs on the current record: it writes the text, stages the picture,
 * commits, and then parses the same text into the slot's copy in `UnitsDt`. `LoadString` is the
 * one way stored text becomes a record. An empty `SaveName` marks an empty slot, which `Lock` and
 * `IsLocked` rely on.
 */
#include "persist/SvUnit.h"

#include <chrono>
#include <ctime>

#include "persist/Records.h"
#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace {

// Ticks of 100 ns between 0001-01-01 and 1970-01-01, both UTC.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

// Nanoseconds are divided by 100 to get ticks, so one second after the start of 1970 is
// 621355968010000000.
std::int64_t NowTicks() {
  using namespace std::chrono;
  auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return kUnixEpochTicks + since / 100;
}

std::string Join(const std::vector<std::string>& parts, char sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::vector<std::string> SplitToStrings(std::string_view s, char sep) {
  std::vector<std::string> out;
  for (auto part : records::Split(s, sep)) out.emplace_back(part);
  return out;
}

// `FaceAt` and `FlookAt` return references, so their "" must be an object that outlives the call.
const std::string kEmpty;

}  // namespace

// Nothing is escaped: a name with "," changes the number of parts and one with "#" the number of
// record fields, and neither reads back.
std::string SvUnit::BgInfo::ToStr() const {
  return std::to_string(Dir) + "," + BgName + "," + SkyName + "," + std::to_string(Len) + "," +
         std::to_string(Now);
}

bool SvUnit::BgInfo::StrTo(std::string_view arg) {
  auto parts = records::Split(arg, ',');
  if (parts.size() != 5) return false;
  auto dir = records::ParseInt(parts[0]);
  auto len = records::ParseInt(parts[3]);
  auto now = records::ParseInt(parts[4]);
  if (!dir || !len || !now) return false;
  Dir = *dir;
  BgName = std::string(parts[1]);
  SkyName = std::string(parts[2]);
  Len = *len;
  Now = *now;
  return true;
}

SvUnit::SvUnit() { ClearParms(); }

SvUnit::SvUnit(::Save& s) : save(&s) { ClearParms(); }

const std::string& SvUnit::FaceAt(int i) const {
  return i >= 0 && i < static_cast<int>(Face.size()) ? Face[i] : kEmpty;
}

const std::string& SvUnit::FlookAt(int i) const {
  return i >= 0 && i < static_cast<int>(Flook.size()) ? Flook[i] : kEmpty;
}

void SvUnit::SetFace(int i, std::string key) {
  if (i < 0) return;
  if (i >= static_cast<int>(Face.size())) Face.resize(i + 1);
  Face[i] = std::move(key);
}

void SvUnit::SetFlook(int i, std::string look) {
  if (i < 0) return;
  if (i >= static_cast<int>(Flook.size())) Flook.resize(i + 1);
  Flook[i] = std::move(look);
}

// `Season`, `Ln`, `Bg`, `SaveName` and `DateTime` keep their values.
void SvUnit::ClearParms() {
  Face.assign(FaceCount, "");
  Flook.assign(FaceCount, "");
  Flags.fill(0);
  Parms.fill(0);
}

// Field 8 is written empty, and `LoadString` counts it among the ten but does not read it.
// Parameters take three digits each with no separator, so the twenty fill sixty characters.
std::string SvUnit::SaveString() const {
  std::string flags;
  for (auto f : Flags) flags += f ? '1' : '0';
  std::string parms;
  for (int p : Parms) parms += ::Save::IntToX3(p);
  return std::to_string(Season) + "#" + std::to_string(Ln) + "#" + SaveName + "#" + Bg.ToStr() +
         "#" + Join(Face, ',') + "#" + Join(Flook, ',') + "#" + flags + "#" + parms + "#" + "#" +
         std::to_string(NowTicks());
}

std::string SvUnit::LoadString(std::string_view s) {
  auto fields = records::Split(s, '#');
  if (fields.size() != 10) return "";
  // Everything is read into a copy first, so a record that fails half-way changes nothing.
  SvUnit next = *this;
  auto season = records::ParseInt(fields[0]);
  auto ln = records::ParseInt(fields[1]);
  auto dateTime = records::ParseInt64(fields[9]);
  if (!season || !ln || !dateTime) return "";
  // These lengths keep the indexing and `substr` below in range: the last parameter starts at
  // character 57. Longer fields pass, and their extra characters are ignored.
  if (fields[6].size() < FlagCount || fields[7].size() < 3 * ParmCount) return "";
  next.Season = *season;
  next.Ln = *ln;
  next.SaveName = std::string(fields[2]);
  // A background field of another shape keeps the old layout; one with five parts must parse.
  if (records::Split(fields[3], ',').size() == 5 && !next.Bg.StrTo(fields[3])) return "";
  next.Face = SplitToStrings(fields[4], ',');
  next.Flook = SplitToStrings(fields[5], ',');
  // Any character but "0" counts as set, so a loaded flag is exactly 0 or 1, as the toggle in
  // `Lock` expects.
  for (int i = 0; i < FlagCount; ++i) next.Flags[i] = fields[6][i] == '0' ? 0 : 1;
  for (int i = 0; i < ParmCount; ++i) {
    auto parm = records::ParseX3(fields[7].substr(3 * i, 3));
    if (!parm) return "";
    next.Parms[i] = *parm;
  }
  next.DateTime = *dateTime;
  *this = std::move(next);
  // An emptied slot is well formed and also returns "", so this result alone does not tell it from
  // a rejected record.
  return SaveName;
}

std::string SvUnit::Key(int num) { return "KPW_num" + std::to_string(num); }

void SvUnit::DataSave(int num, const std::optional<SavePoint>& at,
                      const std::optional<std::string>& picture) {
  if (!save || num < 0 || num >= ::Save::UnitLength) {
    plat::logError("SvUnit::DataSave: no slot " + std::to_string(num));
    return;
  }
  // The save point is put into this object only while `SaveString` reads it; both members are put
  // back at the end so that the running game's record does not move.
  const int remembered = Ln;
  const std::array<int, ParmCount> parms = Parms;
  if (at) {
    Ln = at->Ln;
    Parms = at->Parms;
  }
  std::string s = SaveString();
  // Staged before the commit, so the old picture is already gone when the new record lands and
  // cannot be shown with it.
  save->Pictures.Stage(num, picture);
  save->Prefs().set(Key(num), s);
  save->Prefs().set(::Save::MusicKey(num), save->Music);
  if (save->Prefs().commit()) save->Pictures.Publish(num);
  else save->Pictures.Drop(num);
  // Parses the text just stored instead of building it again, because a second `SaveString` would
  // read the clock anew and the slot's time could differ from the stored one.
  save->UnitsDt[num].LoadString(s);
  Ln = remembered;
  Parms = parms;
  plat::logDiagnostic(std::to_string(num) + ":" + s);
}

std::string SvUnit::DataLoad(int num) {
  if (!save) return "";
  std::string s = save->Prefs().get(Key(num));
  if (s.empty()) return "";
  return LoadString(s);
}

std::string SvUnit::GetSaveDateTime() const {
  // Whole seconds first (floor division, so times before 1970 land on the right second), then
  // the epoch shift: no stored tick count can overflow on the way.
  std::int64_t secs = DateTime / kTicksPerSecond - (DateTime % kTicksPerSecond < 0 ? 1 : 0) -
                      kUnixEpochTicks / kTicksPerSecond;
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm local{};
  if (!localtime_r(&t, &local)) return "";
  char out[32];
  // `tm_mon` counts from 0, so March is 2 and is printed as 3: "3/7 09:05".
  std::snprintf(out, sizeof out, "%d/%d %02d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min);
  return out;
}

// The record is cleared before it is written, so the store gets a full ten-field record with an
// empty name. The picture is removed from disk at once, although the record still waits for a
// commit.
void SvUnit::Del(int num) {
  DateTime = 0;
  SaveName.clear();
  ClearParms();
  if (!save) return;
  save->Pictures.Remove(num);
  save->Prefs().set(Key(num), SaveString());
  save->Prefs().remove(::Save::MusicKey(num));
}

int SvUnit::Lock(int num) {
  if (SaveName.empty()) return 0;
  int old = Flags[0];
  // The first flag of a slot is its lock: 0 becomes 1 and the method returns 23, 1 becomes 0 and
  // it returns 24.
  Flags[0] = static_cast<std::uint8_t>(old ^ 1);
  if (save) save->Prefs().set(Key(num), SaveString());
  return old != 0 ? 24 : 23;
}

bool SvUnit::IsLocked() const { return !SaveName.empty() && Flags[0] != 0; }

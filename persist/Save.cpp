/*
 * Keeps the game's lasting state in memory and moves it to and from a key-value store as text
 * records. `Create` puts the one instance into the live owner; its constructor reads the system
 * record, then binds and loads the slots, while the read-line sets wait for `SkipInit`. System
 * numbers are XORed with a keystream when written and with the same one when read. The read-line
 * queries share `Skip`, `sv.Season`, which picks the set, and `LastSkipLnum`, which carries the
 * line reached last from one `IsSkipSet` call to the next.
 */
#include "persist/Save.h"

#include <algorithm>

#include "persist/Records.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace {

// The keystream that hides the system numbers from a casual look at the store: seed,
// multiplier and addend, plus the offset that starts the flags' stream. Each is below 2048;
// changing any of them makes every stored system record unreadable.
constexpr int kSeed = 1229;
constexpr int kMultiplier = 1103;
constexpr int kAddend = 397;
constexpr int kFlagOffset = 613;

struct Keystream {
  std::array<int, 5> vars;   // k(0) … k(4)
  std::array<int, 5> flags;  // f(0) … f(4), masked
};

// Each number follows from the one before, cut to 0 … 2047: k(1) = (1229 * 1103 + 397) & 2047 =
// 1355984 & 2047 = 208. Being below 2048, it leaves the sign bit of a 12-bit value alone when
// XORed with it.
Keystream MakeKeystream(const std::array<int, 3>& cipher) {
  auto [seed, mul, add] = cipher;
  Keystream ks{};
  int k = seed;
  for (int i = 0; i < 5; ++i) {
    ks.vars[i] = k;
    k = (k * mul + add) & 2047;
  }
  // The flags' stream carries on where the variables' stream stopped. The sum can reach 2660, so
  // it is masked before it is stored.
  int f = k + kFlagOffset;  // k is k(5) here.
  for (int j = 0; j < 5; ++j) {
    ks.flags[j] = f & 2047;
    f = (f & 2047) * mul + add;
  }
  return ks;
}

}  // namespace

std::string Save::PicturesFolder;

Save& Save::Instance() {
  Owner::InstanceOwner* owner = Owner::live();
  if (!owner || !owner->instance) plat::failInvariant("Save::Instance called before Save::Create");
  return *owner->instance;
}

Save& Save::Create(plat::KeyValueStore& store, SkipFlag::TextLoader loadText) {
  Owner::InstanceOwner* owner = Owner::live();
  if (!owner) plat::failInvariant("Save::Create without a live game context to hold it");
  // The old instance goes before the new one is built, so a reference from an earlier `Create` or
  // `Instance` must not be used after this. `Instance` also fails while the constructor runs, as
  // the owner holds nothing yet.
  owner->instance.reset();
  owner->instance.reset(new Save(store, std::move(loadText)));
  return *owner->instance;
}

Save::Save(plat::KeyValueStore& store, SkipFlag::TextLoader loadText)
    : SysCipher{kSeed, kMultiplier, kAddend}, store_(&store), loadText_(std::move(loadText)) {
  plat::setDiagnosticLogEnabled(false);
  Pictures.SetFolder(PicturesFolder);
  DataLoad();
  sv = SvUnit(*this);
  for (int n = 0; n < UnitLength; ++n) {
    // Bound first: `DataLoad` on a unit without its `save` pointer returns at once and reads
    // nothing.
    UnitsDt[n] = SvUnit(*this);
    UnitsDt[n].DataLoad(n);
  }
}

bool Save::SetUid(std::string uid) {
  if (uid.find('#') != std::string::npos) {
    plat::logError("Save: refusing a user identifier with \"#\": " + uid);
    return false;
  }
  Uid = std::move(uid);
  return true;
}

bool Save::DataSave() {
  // This only sets the read-line record; the single commit below covers both records.
  SkipSave();
  Keystream ks = MakeKeystream(SysCipher);
  std::string s = Uid + "#";
  // A first variable of 1 gives 1 ^ 1229 = 1228, stored as "4CC". Three digits hold twelve bits,
  // so only values from −2048 to 2047 come back as they were.
  for (int i = 0; i < 5; ++i) s += IntToX3(SysVar[i] ^ ks.vars[i]);
  s += "#";
  for (int j = 0; j < 5; ++j) s += IntToX3(SysFlg[j] ^ ks.flags[j]);
  store_->set(SystemKey, s);
  return store_->commit();
}

bool Save::DataLoad() {
  std::string s = store_->get(SystemKey);
  if (s.empty()) return false;
  auto record = records::ParseSystemRecord(s);
  if (!record) return false;
  plat::logDiagnostic("Load System data = " + s);
  Keystream ks = MakeKeystream(SysCipher);
  Uid = record->Uid;
  for (int i = 0; i < 5; ++i) SysVar[i] = ks.vars[i] ^ record->Vars[i];
  for (int j = 0; j < 5; ++j) SysFlg[j] = record->Flags[j] ^ ks.flags[j];
  return true;
}

// Keeps the low twelve bits: 26 gives "01A", −1 gives "FFF", and 2048 gives "800", which `X3ToInt`
// reads as −2048.
std::string Save::IntToX3(int v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  unsigned low = static_cast<unsigned>(v) & 0xFFFu;
  return {kHex[low >> 8], kHex[(low >> 4) & 15], kHex[low & 15]};
}

int Save::X3ToInt(std::string_view s) { return records::ParseX3(s).value_or(0); }

void Save::ChangeSeason(int s) {
  sv.Season = s;
  sv.Ln = 0;
  // A line number carried over from the old scenario file would make the next `IsSkipSet` mark an
  // entry in the new file's set.
  LastSkipLnum = 0;
}

void Save::DelAllSaveData() {
  for (int n = 0; n < UnitLength; ++n) UnitsDt[n].Del(n);
}

void Save::SkipInit() {
  // The sets are built once, but a later call still reads the stored flags into them again.
  if (Skip.empty()) {
    for (int num = 0; num < 3; ++num)
      Skip.push_back(loadText_ ? SkipFlag(num, loadText_) : SkipFlag());
  }
  std::string s = store_->get(SkipKey);
  plat::logDiagnostic("load skipflag:" + s);
  if (s.empty()) return;
  auto fields = records::Split(s, '#');
  if (fields.size() < 3) return;
  for (int k = 0; k < 3; ++k) Skip[k].StringTo(fields[k]);
}

void Save::SkipSave() {
  // Without sets there is nothing to join, and returning here leaves the record already in the
  // store as it is.
  if (Skip.empty()) {
    plat::logDiagnostic("skipflag が初期化されていない");
    return;
  }
  std::string s = Skip[0].StoredForm() + "#" + Skip[1].StoredForm() + "#" + Skip[2].StoredForm();
  plat::logDiagnostic("save skipflag:" + s);
  store_->set(SkipKey, s);
}

const SkipFlag* Save::CurrentSkip() const {
  if (Skip.empty() || sv.Season < 0 || sv.Season >= static_cast<int>(Skip.size())) return nullptr;
  return &Skip[sv.Season];
}

int Save::FindLnum(const SkipFlag& skipFlag, int ln) const {
  const std::vector<int>& lnum = skipFlag.Lnum;
  const int n = static_cast<int>(lnum.size());
  // The sign is tested first because −50 / 100 is 0 and would pass for the first block.
  if (ln >= 0 && ln / 100 < static_cast<int>(skipFlag.Ldic.size())) {
    if (skipFlag.Sorted()) {
      // In an ascending list the first entry not below ln is where the scan from the block
      // index would stop too, however many entries share a block or lie beyond the index.
      const auto end = lnum.end() - 1;
      const auto at = std::lower_bound(lnum.begin(), end, ln);
      if (at != end) return static_cast<int>(at - lnum.begin()) - (*at == ln ? 0 : 1);
    } else {
      // An unsorted list is scanned from the start of ln's block, so 250 starts at `Ldic[2]`. The
      // first larger number ends the scan, and the entry before it is the answer.
      for (int i = skipFlag.Ldic[ln / 100]; i < n; ++i) {
        if (lnum[i] == ln) return i;
        if (lnum[i] > ln) return i - 1;
      }
    }
  }
  plat::logDiagnostic("Error:Skip行番号を探せなかった");
  return -1;
}

// A line is marked when a later listed one is reached, not on arrival. With 10, 20 and 30 listed
// and `LastSkipLnum` 0, reaching 10 marks nothing and reaching 20 marks 10 but still answers false
// for 20.
bool Save::IsSkipSet(int ln) {
  const SkipFlag* current = CurrentSkip();
  if (!current) return false;
  SkipFlag& set = Skip[sv.Season];
  if (ln < 1) ln = 1;
  int a = FindLnum(set, ln);
  if (a >= 0 && set.Lnum[a] == ln) {
    // Reaching a listed line marks the listed line at or before the previous one as read.
    int previous = FindLnum(set, LastSkipLnum);
    if (previous >= 0) set.Flag[previous] = true;
    plat::logDiagnostic("FlagSet:" + std::to_string(LastSkipLnum));
  }
  LastSkipLnum = ln;
  return a >= 0 && set.Flag[a];
}

// Unlike `IsSkipSet` this changes nothing. An unlisted line answers with the flag of the listed
// line before it.
bool Save::IsSkip(int ln) const {
  const SkipFlag* set = CurrentSkip();
  if (!set) return false;
  int a = FindLnum(*set, ln < 1 ? 1 : ln);
  return a >= 0 && set->Flag[a];
}

void Save::ClearSkipData() {
  if (Skip.empty()) return;
  Skip[0].Clear();
  Skip[1].Clear();
}

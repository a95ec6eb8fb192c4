// The SQLite key-value store: visibility, commits, reopening, and records that survive a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "persist/Records.h"
#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "scene/GameContext.h"
#include "tests/common/LogCapture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ks-store-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    path = (dir / plat::KeyValueStore::fileName()).string();
  }
  void TearDown() override { fs::remove_all(dir); }
  std::unique_ptr<plat::KeyValueStore> open() {
    std::string error;
    auto store = plat::KeyValueStore::open(path, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  fs::path dir;
  std::string path;
};

TEST_F(KeyValueStoreTest, ASetIsVisibleAtOnceAndPermanentAtTheNextCommit) {
  auto store = open();
  EXPECT_EQ(store->get("KPW_System"), "");
  store->set("KPW_System", "a");
  EXPECT_EQ(store->get("KPW_System"), "a");
  auto other = open();  // another connection sees only committed data
  EXPECT_EQ(other->get("KPW_System"), "");
  store->commit();
  EXPECT_EQ(other->get("KPW_System"), "a");
  store->remove("KPW_System");
  EXPECT_EQ(store->get("KPW_System"), "");
  store->commit();
  EXPECT_EQ(other->get("KPW_System"), "");
}

TEST_F(KeyValueStoreTest, ACleanCloseCommitsAndValuesAreStoredVerbatim) {
  const std::string awkward =
      std::string("it's \"#\"; DROP TABLE kv; --\n\t日本語") + '\0' + "tail";
  {
    auto store = open();
    store->set("k'ey", awkward);
    store->set("k'ey", awkward + "!");  // overwrite
  }
  EXPECT_EQ(open()->get("k'ey"), awkward + "!");
}

// Uncommitted changes live in memory, so the store never holds the write lock between calls:
// another connection commits at once instead of waiting out the busy timeout and failing.
TEST_F(KeyValueStoreTest, UncommittedChangesHoldNoWriteLock) {
  auto store = open();
  store->set("KPW_num0", "committed");
  store->commit();
  store->set("KPW_num1", "pending");
  store->remove("KPW_num0");
  EXPECT_EQ(store->get("KPW_num1"), "pending");
  EXPECT_EQ(store->get("KPW_num0"), "");
  auto other = open();
  EXPECT_EQ(other->get("KPW_num0"), "committed");
  other->set("KPW_BUNDLES", "other");
  other->commit();  // fails after the busy wait if this store held the write lock
  EXPECT_EQ(open()->get("KPW_BUNDLES"), "other");
  store->commit();  // one transaction with both changes
  auto third = open();
  EXPECT_EQ(third->get("KPW_num1"), "pending");
  EXPECT_EQ(third->get("KPW_num0"), "");
  EXPECT_EQ(third->get("KPW_BUNDLES"), "other");
}

// A damaged file is moved aside with its companions (never over an earlier one), one error
// names both paths, and the store starts empty.
TEST_F(KeyValueStoreTest, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
  const auto write = [this](const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  };
  struct Case {
    std::function<void()> damage;
    const char* reason;
  };
  const Case cases[] = {
      {[&] {
         write(path, std::string(3000, 'x'));
         write(path + "-wal", "wal bytes");
       },
       ": file is not a database;"},
      {[&] { write(path, "SQLite"); }, ": file is not a database;"},  // shorter than a header
      {[&] {
         open()->set("KPW_System", "old");  // a real store whose table page is then overwritten
         std::string bytes = ReadBytes(path);
         ASSERT_GT(bytes.size(), 4200u);
         std::fill(bytes.begin() + 4096, bytes.begin() + 4200, '\xff');
         write(path, bytes);
       },
       ": database disk image is malformed"},
  };
  std::set<fs::path> asides;
  for (const Case& c : cases) {
    c.damage();
    const std::string bytes = ReadBytes(path);
    const std::string wal = fs::exists(path + "-wal") ? ReadBytes(path + "-wal") : "";
    LogCapture log;
    auto store = open();
    ASSERT_TRUE(store) << c.reason;
    EXPECT_EQ(store->get("KPW_System"), "");
    store->set("KPW_System", "fresh");
    store->commit();
    ASSERT_EQ(log.lines.size(), 1u) << c.reason;
    const std::string& message = log.lines[0].text;
    EXPECT_EQ(log.lines[0].level, plat::LogLevel::Error);
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    fs::path aside;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().starts_with("kamishibai.db.damaged-") &&
          !entry.path().string().ends_with("-wal") && !asides.count(entry.path()))
        aside = entry.path();
    ASSERT_FALSE(aside.empty()) << c.reason;
    asides.insert(aside);
    EXPECT_NE(message.find(path + c.reason), std::string::npos) << message;
    EXPECT_NE(message.find(aside.string()), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(aside), bytes);
    if (!wal.empty()) {
      EXPECT_EQ(ReadBytes(aside.string() + "-wal"), wal);
    }
    store.reset();
    EXPECT_EQ(open()->get("KPW_System"), "fresh");
    fs::remove(path);  // the next row damages a new file
  }
  EXPECT_EQ(asides.size(), std::size(cases));
}

TEST_F(KeyValueStoreTest, ADataFolderServesOneStoreAtATime) {
  std::string error;
  auto first = plat::KeyValueStore::openInFolder(dir, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(plat::KeyValueStore::openInFolder(dir, &error), nullptr);
  EXPECT_EQ(error, "another player is already using the data folder " + dir.string());
  first.reset();
  EXPECT_NE(plat::KeyValueStore::openInFolder(dir, &error), nullptr) << error;
}

TEST_F(KeyValueStoreTest, AnUnopenableFileIsAReasonNotACrash) {
  std::string error;
  EXPECT_EQ(plat::KeyValueStore::open((dir / "no/such/dir/x.db").string(), &error), nullptr);
  EXPECT_NE(error.find("no/such/dir"), std::string::npos) << error;
  std::ofstream(dir / "file") << "x";
  EXPECT_EQ(plat::KeyValueStore::openInFolder(dir / "file" / "sub", &error), nullptr);
  EXPECT_NE(error.find("file/sub"), std::string::npos) << error;
  EXPECT_NE(plat::KeyValueStore::openInFolder(dir / "new" / "data"), nullptr);
}

// A child saves slots in a loop until it is killed at a random moment; after every kill the
// store must open and every slot record must parse whole.
TEST_F(KeyValueStoreTest, KillingTheProcessMidSaveNeverTearsARecord) {
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayUs(0, 12000);
  int savedNames = 0;
  for (int round = 0; round < 200; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);  // never outlive a parent that died
      auto store = plat::KeyValueStore::open(path);
      if (!store) _exit(2);
      GameContext context;
      Save& save = Save::Create(*store);
      for (int i = 0;; ++i) {
        save.sv.SaveName = "round" + std::to_string(round) + "-" + std::to_string(i);
        save.sv.Ln = i;
        save.sv.Bg.BgName = std::string(200 + i % 500, 'x');  // records of changing length
        save.sv.DataSave(i % Save::UnitLength);
        if (i % 7 == 0) {
          save.SysVar[1] = i % 5;
          save.DataSave();
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself in round " << round;

    auto store = open();
    ASSERT_TRUE(store) << "round " << round;
    for (int n = 0; n < Save::UnitLength; ++n) {
      std::string record = store->get(SvUnit::Key(n));
      if (record.empty()) continue;
      SvUnit unit;
      ASSERT_NE(unit.LoadString(record), "")
          << "round " << round << " slot " << n << ": " << record;
      ++savedNames;
    }
    std::string system = store->get("KPW_System");
    ASSERT_TRUE(system.empty() || records::ParseSystemRecord(system)) << system;
  }
  EXPECT_GT(savedNames, 0);  // the children did get to save
}

}  // namespace

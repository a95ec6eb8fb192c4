// The SQLite key-value store: visibility, commits, reopening, and records that survive a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "persist/Records.h"
#include "persist/Save.h"
#include "platform/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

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

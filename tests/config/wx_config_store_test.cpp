// The identifier store on the toolkit's real configuration class: a store
// left in the old layout is migrated once at start-up.
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/init.h>

#include <string>

#include "config/kx_config.h"
#include "config/system_config.h"
#include "config/wx_config_store.h"
#include "tests/config/config_test_util.h"

namespace {

// Only the toolkit's base is needed; no display.
class wx_base_environment : public testing::Environment {
 public:
  // A fatal failure in an environment's SetUp makes googletest skip the tests, so none runs
  // without the toolkit. TearDown balances this call.
  void SetUp() override { ASSERT_TRUE(wxInitialize()); }
  void TearDown() override { wxUninitialize(); }
};
// Initialised before main() starts, so the environment is registered before the tests run.
// googletest takes ownership of the pointer and deletes it, hence the bare new.
const testing::Environment* const wx_base =
    testing::AddGlobalTestEnvironment(new wx_base_environment);

// Opens the file directly, apart from the store under test. wxFileConfig parses the file in its
// constructor, so a writer must have saved before this is called.
std::unique_ptr<wxFileConfig> open_store(const std::string& path) {
  return std::make_unique<wxFileConfig>("Vornhold", wxEmptyString, wxString(path), wxEmptyString,
                                        wxCONFIG_USE_LOCAL_FILE);
}

TEST(WxConfigStore, LivesInTheApplicationDataFolder) {
  config_env env;
  EXPECT_EQ(kx_wx_config_store_path(), env.folder().path() + "/Vornhold.conf");
}

TEST(WxConfigStore, OldLayoutIsMigratedOnce) {
  config_env env;
  const std::string path = kx_wx_config_store_path();
  {
    auto old = open_store(path);
    old->Write("main_curr_config", "1");
    old->Write("main_voting_reminders", "1");
    old->Write("main_last_voting_reminder_time", "777");
    old->Write("pf001_name", "Oldtimer");
    old->Write("pf001_font", "Courier 9");
    old->Write("pf001_automap_size", "11");
    // An explicit flush lets a failed write stop the test here; the destructor would also save,
    // but could not report a failure to the test.
    ASSERT_TRUE(old->Flush());
  }
  std::string first_uuid;
  {
    log_capture log(2);
    KxConfig cfg;
    kx_system_config sys(cfg);
    sys.set_registry_opener(kx_open_wx_config_store);
    sys.load_system_config();
    EXPECT_EQ(sys.voting_reminders(), 1);
    EXPECT_EQ(sys.last_voting_reminder_time(), 777);
    EXPECT_TRUE(log.contains("Loading and deleting old style system config 1 'Oldtimer'."));
    first_uuid = sys.uuid();
    EXPECT_EQ(first_uuid.substr(0, 4), "DFLT");
  }
  {
    auto now = open_store(path);
    EXPECT_FALSE(now->HasEntry("pf001_name"));
    EXPECT_FALSE(now->HasEntry("pf001_font"));
    EXPECT_FALSE(now->HasEntry("main_curr_config"));
    EXPECT_FALSE(now->HasEntry("main_voting_reminders"));
    EXPECT_EQ(now->Read("uuid", ""), wxString(first_uuid));
    EXPECT_EQ(now->Read("registry_version", ""), "1");
    EXPECT_EQ(now->Read("main_uuid_create_time", ""), "0");
    // The three are uuid, registry_version and main_uuid_create_time. The count also catches old
    // entries not looked up by name above, such as pf001_automap_size.
    EXPECT_EQ(now->GetNumberOfEntries(), 3u);
  }
  // The next start finds the new layout and keeps the identifier.
  {
    log_capture log(3);
    KxConfig cfg;
    kx_system_config sys(cfg);
    sys.set_registry_opener(kx_open_wx_config_store);
    sys.load_system_config();
    EXPECT_EQ(std::string(sys.uuid()), first_uuid);
    EXPECT_FALSE(log.contains("deleting and rewriting config with old version"));
  }
}

TEST(WxConfigStore, ServerIdentifierIsStored) {
  config_env env;
  KxConfig cfg;
  kx_system_config sys(cfg);
  sys.set_registry_opener(kx_open_wx_config_store);
  sys.load_system_config();
  sys.set_uuid("0123456789abcdef0123456789abcdef");
  // sys is still alive here, so the identifier must reach the file within set_uuid() itself and
  // not at destruction.
  auto now = open_store(kx_wx_config_store_path());
  EXPECT_EQ(now->Read("uuid", ""), "0123456789abcdef0123456789abcdef");
  long created = 0;
  // A missing entry reads as the empty default, on which ToLong() fails, so it cannot pass for a
  // time of 0.
  EXPECT_TRUE(now->Read("main_uuid_create_time", "").ToLong(&created));
  EXPECT_EQ(created, sys.uuid_create_time());
}

}  // namespace

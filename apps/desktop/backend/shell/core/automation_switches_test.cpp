/*
 * Checks that valued switches and the flag are read and that a repeated switch keeps its last
 * value. Also checks that open paths gather in order, that updater switches count only in test
 * builds, and that look-alikes and empty values are ignored.
 */
#include "core/automation_switches.h"

#include <gtest/gtest.h>

namespace tavorin::shell {
namespace {

TEST(AutomationSwitches, ReadsPathsAndFlags) {
  // Plain arguments such as file.pdf and --automation itself are passed over, and save-to appears
  // twice.
  const auto switches = read_automation_switches(
      {"--automation", "--automation-save-to=/tmp/a b.pdf", "file.pdf", "--automation-folder=/tmp/out",
       "--automation-print-to=/tmp/p.pdf", "--automation-print-drawn", "--automation-save-to=/tmp/last.pdf",
       "--automation-print-pages=1-3"});
  EXPECT_EQ(switches.save_to, "/tmp/last.pdf");
  EXPECT_EQ(switches.folder, "/tmp/out");
  EXPECT_EQ(switches.print_to, "/tmp/p.pdf");
  EXPECT_EQ(switches.print_pages, "1-3");
  EXPECT_TRUE(switches.print_drawn);
}

TEST(AutomationSwitches, GathersOpenedFilesAndUpdaterSettings) {
  const auto switches = read_automation_switches(
      {"--automation-open=/a.pdf", "--automation-update-endpoint=https://127.0.0.1:8443/latest.json",
       "--automation-open=/b c.pdf", "--automation-update-ca=/tmp/ca.pem", "--automation-update-key=UldL"});
  EXPECT_EQ(switches.open_files, (std::vector<std::string>{"/a.pdf", "/b c.pdf"}));
  // Which branch runs depends on whether the build defines TAVORIN_TEST_SWITCHES as non-zero.
  if (!reads_update_switches()) {
    // A shipped program: nobody on its command line chooses its update server, roots or key.
    EXPECT_FALSE(switches.update_endpoint);
    EXPECT_FALSE(switches.update_ca);
    EXPECT_FALSE(switches.update_key);
    return;
  }
  EXPECT_EQ(switches.update_endpoint, "https://127.0.0.1:8443/latest.json");
  EXPECT_EQ(switches.update_ca, "/tmp/ca.pem");
  EXPECT_EQ(switches.update_key, "UldL");
}

TEST(AutomationSwitches, IgnoresLookAlikesAndEmptyValues) {
  // A switch without '=', a longer name, an empty value and a single leading dash all leave their
  // fields unset.
  const auto switches = read_automation_switches({"--automation-save-to", "--automation-save-toX=/a",
                                                  "--automation-folder=", "-automation-print-to=/p"});
  EXPECT_FALSE(switches.save_to);
  EXPECT_FALSE(switches.folder);
  EXPECT_FALSE(switches.print_to);
  EXPECT_FALSE(switches.print_drawn);
  EXPECT_TRUE(read_automation_switches({"--automation-open=", "--automation-update-ca="}).open_files.empty());
  EXPECT_TRUE(is_automation_switch("--automation-folder=/x"));
  EXPECT_FALSE(is_automation_switch("--automation"));
  // The prefix must open the argument, so a path that merely contains it is a file to open.
  EXPECT_FALSE(is_automation_switch("/tmp/--automation-x.pdf"));
}

}  // namespace
}  // namespace tavorin::shell

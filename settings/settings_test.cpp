/*
 * Checks the settings functions against MemoryStore, whose values map the tests fill and inspect
 * directly, so the exact keys and texts are visible without a file or registry. Keys carry the
 * section, as in "1.0/File". Its refuse_writes switch makes saves fail, and its writes counter
 * shows how many were tried. The mask history is tested as a save followed by a load from the same
 * store, standing for the next start.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include "settings/memory_store.h"
#include "vellorin_build_config.h"

namespace vellorin::settings {
namespace {

using Masks = std::vector<std::string>;

TEST(SettingsTest, GetAppSettingUsesTheSectionAndKeepsStoredEmptyText) {
  MemoryStore store;
  EXPECT_EQ(GetAppSetting(store, "File", "dflt"), "dflt");
  ASSERT_TRUE(SaveAppSetting(store, "File", ""));
  EXPECT_EQ(store.values.count("1.0/File"), 1u);
  // A stored empty text is a value of its own; only a missing key gives the default.
  EXPECT_EQ(GetAppSetting(store, "File", "dflt"), "");
  store.values["1.0/File"] = "x";
  // A value under another section must not be picked up.
  store.values["2.0/File"] = "other version";
  EXPECT_EQ(GetAppSetting(store, "File", "dflt"), "x");
}

TEST(SettingsTest, MinIntReturnsTheSmaller) {
  EXPECT_EQ(MinInt(3, 4), 3);
  EXPECT_EQ(MinInt(4, 3), 3);
  EXPECT_EQ(MinInt(-1, 4), -1);
  EXPECT_EQ(MinInt(-32768, 32767), -32768);
}

TEST(SettingsTest, DefaultTemplateIsSixCrLfLines) {
  // Spelled out in full, so a change to any placeholder, the 49 underscores or a line ending shows
  // up. The maker's name and address come from the build configuration.
  const std::string expected =
      std::string("Индекс для \"%1\":\r\n%0\r\nОбщий размер: %8, Количество: %9\r\n") +
      std::string(49, '_') + "\r\nИндекс создан %2.%3.%5 @ %7\r\nVellorin 1.0 by " + kMakerName +
      ", " + kMakerUrl + "\r\n";
  EXPECT_EQ(DefaultTemplate(), expected);
  const IndexOptions defaults = DefaultIndexOptions();
  EXPECT_EQ(defaults.file, "(index) %1.txt");
  EXPECT_EQ(defaults.ask, 0);
  EXPECT_EQ(defaults.templ, expected);
}

TEST(SettingsTest, LoadIndexOptionsWithNothingStoredKeepsTheFields) {
  MemoryStore store;
  // The values passed in are the fallback. They differ from DefaultIndexOptions(), so a load that
  // reset missing fields to the defaults would be noticed.
  const IndexOptions current{"pattern", 2, "templ"};
  const IndexOptions loaded = LoadIndexOptions(store, current);
  EXPECT_EQ(loaded.file, "pattern");
  EXPECT_EQ(loaded.ask, 2);
  EXPECT_EQ(loaded.templ, "templ");
}

TEST(SettingsTest, AskOverwriteTextsGiveTheCheckBoxState) {
  // The whole text must be a number from 0 to 2; outer blanks, a sign and leading zeros are
  // accepted. Anything else gives 0, be it out of range, with trailing characters as in "1x",
  // empty or too large for an integer.
  const struct {
    const char* stored;
    int state;
  } cases[] = {
      {"0", 0},  {"1", 1},  {"2", 2},   {" 1 ", 1}, {"01", 1},
      {"+2", 2}, {"-0", 0}, {"3", 0},   {"-1", 0},  {"", 0},
      {"да", 0}, {"1x", 0}, {"1.0", 0}, {"-", 0},   {"99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    MemoryStore store;
    store.values["1.0/AskOverwrite"] = c.stored;
    // The fallback state is 1, so a 0 for a bad text comes from the text itself and not from the
    // value passed in.
    EXPECT_EQ(LoadIndexOptions(store, IndexOptions{"", 1, ""}).ask, c.state)
        << '"' << c.stored << '"';
  }
}

TEST(SettingsTest, IndexOptionsRoundTripInOrderWithEmptyTexts) {
  MemoryStore store;
  ASSERT_TRUE(SaveIndexOptions(store, IndexOptions{"", 2, ""}));
  EXPECT_EQ(store.values.at("1.0/File"), "");
  EXPECT_EQ(store.values.at("1.0/AskOverwrite"), "2");
  EXPECT_EQ(store.values.at("1.0/Template"), "");
  // Loaded over non-empty defaults, so the empty results can only come from the stored empty
  // texts.
  const IndexOptions loaded = LoadIndexOptions(store, DefaultIndexOptions());
  EXPECT_EQ(loaded.file, "");
  EXPECT_EQ(loaded.ask, 2);
  EXPECT_EQ(loaded.templ, "");
}

TEST(SettingsTest, RefusedWritesAreReportedAndAllAreTried) {
  MemoryStore store;
  store.refuse_writes = true;
  EXPECT_FALSE(SaveIndexOptions(store, DefaultIndexOptions()));
  // One write each for File, AskOverwrite and Template: the first refusal does not stop the
  // others.
  EXPECT_EQ(store.writes, 3);
  store.writes = 0;
  EXPECT_FALSE(SaveMaskHistory(store, "F", {"A", "B"}));
  // Mask0 to Mask2 for "F", "A" and "B", again all tried.
  EXPECT_EQ(store.writes, 3);
  EXPECT_TRUE(store.values.empty());
}

// One save followed by the next start's load, from a store holding `before`.
struct MaskCase {
  const char* name;
  // Full keys with the section, unlike those in after, which get "1.0/" put in front when they are
  // compared.
  std::map<std::string, std::string> before;
  std::string text;
  Masks list;
  std::map<std::string, std::string> after;  // the keys that must hold these texts
  Masks loaded;                              // what the next start lists (empty: the design list)
};

// A save puts the text in Mask0 and then the first five list entries behind it, leaving out one
// that equals the text exactly, case included. A new "F" before A to E thus fills six keys, but
// the load reads five, so E drops out at the next start. Keys beyond those written keep their old
// texts, and the load may read on into them. An empty Mask0 ends the load at once, whatever
// follows.
TEST(SettingsTest, MaskHistoryIsAMostRecentlyUsedListOfFive) {
  const MaskCase cases[] = {
      {"new mask",
       {},
       "F",
       {"A", "B", "C", "D", "E"},
       {{"Mask0", "F"},
        {"Mask1", "A"},
        {"Mask2", "B"},
        {"Mask3", "C"},
        {"Mask4", "D"},
        {"Mask5", "E"}},
       {"F", "A", "B", "C", "D"}},
      {"chosen from the list",
       {},
       "C",
       {"A", "B", "C", "D", "E"},
       {{"Mask0", "C"}, {"Mask1", "A"}, {"Mask2", "B"}, {"Mask3", "D"}, {"Mask4", "E"}},
       {"C", "A", "B", "D", "E"}},
      {"case differs",
       {},
       "*.MP3",
       {"*.*", "*.mp3", "*.avi"},
       {{"Mask0", "*.MP3"}, {"Mask1", "*.*"}, {"Mask2", "*.mp3"}, {"Mask3", "*.avi"}},
       {"*.MP3", "*.*", "*.mp3", "*.avi"}},
      {"only five list entries looked at",
       {},
       "X",
       {"A", "B", "C", "D", "E", "G", "H"},
       {{"Mask5", "E"}},
       {"X", "A", "B", "C", "D"}},
      {"empty mask stops the next load",
       {{"1.0/Mask3", "old3"}, {"1.0/Mask4", "old4"}},
       "",
       {"A", "B"},
       {{"Mask0", ""}, {"Mask1", "A"}, {"Mask2", "B"}, {"Mask3", "old3"}},
       {}},
      {"older keys are read behind fewer new ones",
       {{"1.0/Mask2", "old2"}, {"1.0/Mask3", "old3"}, {"1.0/Mask4", "old4"}},
       "A",
       {"A", "B"},
       {{"Mask0", "A"}, {"Mask1", "B"}, {"Mask2", "old2"}},
       {"A", "B", "old2", "old3", "old4"}},
      {"untrimmed text and an empty list", {}, " *.txt ", {}, {{"Mask0", " *.txt "}}, {" *.txt "}},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    store.values = c.before;
    ASSERT_TRUE(SaveMaskHistory(store, c.text, c.list));
    for (const auto& [key, value] : c.after) EXPECT_EQ(store.values["1.0/" + key], value) << key;
    EXPECT_EQ(LoadMaskHistory(store), c.loaded);
  }
}

TEST(SettingsTest, MaskHistoryLoadStopsAtTheFirstGapAndNeverReadsMask5) {
  MemoryStore store;
  EXPECT_TRUE(LoadMaskHistory(store).empty());
  // Mask2 is missing, so the load ends after "b" and never reaches "d".
  store.values = {{"1.0/Mask0", "a"}, {"1.0/Mask1", "b"}, {"1.0/Mask3", "d"}};
  EXPECT_EQ(LoadMaskHistory(store), (Masks{"a", "b"}));
  // With no gap, the limit of five ends the load: Mask5 is stored but not listed.
  store.values = {{"1.0/Mask0", "0"}, {"1.0/Mask1", "1"}, {"1.0/Mask2", "2"},
                  {"1.0/Mask3", "3"}, {"1.0/Mask4", "4"}, {"1.0/Mask5", "5"}};
  EXPECT_EQ(LoadMaskHistory(store), (Masks{"0", "1", "2", "3", "4"}));
}

}  // namespace
}  // namespace vellorin::settings

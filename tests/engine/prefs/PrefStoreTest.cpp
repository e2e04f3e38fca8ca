// Behaviour every PrefStore shares, run against the in-memory and the SQLite store.
#include "ScratchDir.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/prefs/SqlitePrefStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

namespace rv {
namespace {

// One store to run the whole suite against: a label, and a factory that receives the test's own
// folder. The factory returns the base type, so the tests can use only what PrefStore offers.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<PrefStore>(const std::filesystem::path& dir)> make;
};

// googletest finds this by argument lookup when it prints a parameter; without it the output would
// be a dump of the struct's bytes.
void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

class PrefStoreTest : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override { store = GetParam().make(dir.path()); }
    // Declared before store, so it is destroyed after it: the store closes its file while the
    // folder still exists.
    test::ScratchDir dir;
    std::unique_ptr<PrefStore> store;
};

TEST_P(PrefStoreTest, MissingKeysReadAsTheCallersDefault) {
    EXPECT_EQ(store->getInt("Money"), 0);
    // A default other than 0 shows that the caller's value comes back, not a fixed zero.
    EXPECT_EQ(store->getInt("Consent", 1), 1);
    EXPECT_EQ(store->getString("generiraniKey"), "");
    EXPECT_EQ(store->getString("DateAndTime", "never"), "never");
    EXPECT_FALSE(store->findInt("Money").has_value());
    EXPECT_FALSE(store->findString("generiraniKey").has_value());
}

TEST_P(PrefStoreTest, ValuesRoundTripAndOverwrite) {
    const struct {
        const char* key;
        int value;
    } ints[] = {{"Money", 1250}, {"FogOnOFF", 1}, {"odabranYes", 1}, {"Consent", 0},
                {"Low", INT_MIN}, {"High", INT_MAX}, {"Negative", -7}};
    for (const auto& row : ints) store->setInt(row.key, row.value);
    for (const auto& row : ints) {
        // No row stores 99, so a lost key cannot pass as a stored value.
        EXPECT_EQ(store->getInt(row.key, 99), row.value) << row.key;
        EXPECT_EQ(store->findInt(row.key), row.value) << row.key;
    }
    // A stored 0 is a value, not a missing key: the default no longer applies.
    EXPECT_EQ(store->getInt("Consent", 1), 0);

    store->setString("generiraniKey", "K7-XQ2");
    store->setString("Empty", "");
    EXPECT_EQ(store->getString("generiraniKey"), "K7-XQ2");
    EXPECT_EQ(store->getString("Empty", "default"), "");
    // Compares with an optional that holds an empty string; a store that took "" for missing would
    // return no value and fail.
    EXPECT_EQ(store->findString("Empty"), std::string());

    store->setInt("Money", 40);
    store->setString("generiraniKey", "other");
    EXPECT_EQ(store->getInt("Money"), 40);
    EXPECT_EQ(store->getString("generiraniKey"), "other");
}

TEST_P(PrefStoreTest, KeysAreCaseSensitiveAndIntsAndStringsAreSeparate) {
    store->setInt("FogOnOFF", 1);
    store->setInt("FogOnOff", 2);
    EXPECT_EQ(store->getInt("FogOnOFF"), 1);
    EXPECT_EQ(store->getInt("FogOnOff"), 2);
    EXPECT_FALSE(store->findInt("fogonoff").has_value());

    // The order checks both directions: a string alone must not make the int appear, and the int
    // written afterwards must not replace the string.
    store->setString("Money", "text under an int key");
    EXPECT_FALSE(store->findInt("Money").has_value());
    store->setInt("Money", 5);
    EXPECT_EQ(store->getInt("Money"), 5);
    EXPECT_EQ(store->getString("Money"), "text under an int key");
    EXPECT_EQ(store->getInt("generiraniKey", 3), 3);
}

// The last argument turns each label into the suffix of the test name, so labels must be unique
// and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, PrefStoreTest,
    testing::Values(StoreKind{"Memory", [](const std::filesystem::path&) { return std::unique_ptr<PrefStore>(std::make_unique<MemoryPrefStore>()); }},
                    StoreKind{"Sqlite", [](const std::filesystem::path& dir) { return std::unique_ptr<PrefStore>(SqlitePrefStore::open(dir / "prefs.sqlite")); }},
                    StoreKind{"SqliteSavingOnFlush", [](const std::filesystem::path& dir) {
                                  return std::unique_ptr<PrefStore>(SqlitePrefStore::open(dir / "prefs.sqlite", SqlitePrefStore::Saving::OnFlush));
                              }}),
    [](const testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

} // namespace
} // namespace rv

/*
 * Checks the default and secret sound tables as data, without generating a clip. One helper groups
 * a table into runs of equal category, and the first two tests use those runs to check how
 * categories are laid out and that the two tables share none. The other tests walk the entries
 * directly, checking names, colours and difficulties within each table and one unbroken identifier
 * sequence across both.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "scene/sounds/CatalogSounds.h"

using sounds::CatalogSound;

namespace {
// Categories in table order, each with its sounds; a category that shows up in two separate
// runs of the table is reported as a second entry.
std::vector<std::pair<std::string, std::vector<const CatalogSound*>>>
categoriesOf(const std::vector<CatalogSound>& table) {
    std::vector<std::pair<std::string, std::vector<const CatalogSound*>>> out;
    for (const auto& s : table) {
        // Only the latest entry is compared, so categories A, A, B, A give three entries: A, B and
        // A again. Looking A up among all entries would hide the split.
        if (out.empty() || out.back().first != s.category)
            out.push_back({std::string(s.category), {}});
        // The pointers refer to the caller's table, which must outlive the result.
        out.back().second.push_back(&s);
    }
    return out;
}
} // namespace

TEST(CatalogTable, DefaultCatalogHasFourFullCategoriesWithEveryDifficulty) {
    const auto categories = categoriesOf(sounds::defaultCatalogSounds());
    ASSERT_GE(categories.size(), 4u);
    std::set<std::string> seen;
    std::set<int> difficulties;
    for (const auto& [name, list] : categories) {
        SCOPED_TRACE(name);
        // Inserting a name a second time reports false, which is how a split category is noticed.
        EXPECT_TRUE(seen.insert(name).second) << "category split in two runs of the table";
        EXPECT_GE(list.size(), 6u);
        for (const auto* s : list)
            difficulties.insert(s->difficulty);
    }
    // Equality demands that 0, 1 and 2 all occur and nothing else does. The set is gathered over
    // all categories, so a single category may lack a level.
    EXPECT_EQ(difficulties, (std::set<int>{0, 1, 2}));
}

TEST(CatalogTable, SecretCatalogHasItsOwnCategory) {
    const auto secret = categoriesOf(sounds::secretCatalogSounds());
    ASSERT_GE(secret.size(), 1u);
    for (const auto& [name, list] : categoriesOf(sounds::defaultCatalogSounds()))
        for (const auto& [secretName, secretList] : secret)
            EXPECT_NE(name, secretName);
}

TEST(CatalogTable, NamesColoursAndDifficultiesAreValid) {
    for (const auto* table : {&sounds::defaultCatalogSounds(), &sounds::secretCatalogSounds()}) {
        // Both containers start afresh for each table, so repeated names and differing colours are
        // found within one table, not between the two.
        std::map<std::string_view, sounds::Rgba> colourOf;
        std::set<std::string_view> names;
        for (const auto& s : *table) {
            SCOPED_TRACE(std::string(s.name));
            EXPECT_FALSE(s.name.empty());
            EXPECT_LE(s.name.size(), 15u);
            EXPECT_FALSE(s.category.empty());
            EXPECT_LE(s.category.size(), 15u);
            EXPECT_TRUE(names.insert(s.name).second) << "two sounds share a name";
            EXPECT_GE(s.difficulty, 0);
            EXPECT_LE(s.difficulty, 2);
            for (float c : {s.color.r, s.color.g, s.color.b, s.color.a}) {
                EXPECT_GE(c, 0.0f);
                EXPECT_LE(c, 1.0f);
            }
            EXPECT_EQ(s.color.a, 1.0f) << "tiles are opaque";
            // emplace keeps an existing entry, so the first sound of a category sets the colour
            // and later ones are compared with it. Alpha is left out because it was checked just
            // above.
            const auto [it, fresh] = colourOf.emplace(s.category, s.color);
            EXPECT_TRUE(it->second.r == s.color.r && it->second.g == s.color.g &&
                        it->second.b == s.color.b)
                << "a category has one colour";
            ASSERT_NE(s.generate, nullptr);
        }
    }
}

TEST(CatalogTable, IdentifiersRunFrom100OverTheDefaultThenTheSecretCatalog) {
    // The count carries on from one table into the next: with 30 default sounds the first secret
    // one must be 130. Inserting or moving a default sound therefore shifts the identifiers after
    // it. At the end the value is one past the last identifier.
    int64_t expected = 100;
    for (const auto* table : {&sounds::defaultCatalogSounds(), &sounds::secretCatalogSounds()})
        for (const auto& s : *table) {
            SCOPED_TRACE(std::string(s.name));
            EXPECT_EQ(s.uniqueID, expected++);
        }
    // Clear of the built-in placeholders 1 and 2 and of the user range.
    EXPECT_LT(expected, 100000);
}

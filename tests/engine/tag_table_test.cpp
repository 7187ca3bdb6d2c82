// The tag table against the obvious model, for tables small enough to be searched in place and
// large enough to keep an index by name, and for copies of both.
#include "engine/tag_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zanto {
namespace {

// Tags in order of first appearance, values by name.
struct ModelTable {
    std::vector<std::string> order;
    std::map<std::string, int64_t> values;

    void add(const std::string &name, int64_t amount) {
        if (values.count(name) == 0)
            order.push_back(name);
        values[name] += amount;
    }
    std::vector<TagTable::Entry> entries() const {
        std::vector<TagTable::Entry> entries;
        for (const std::string &name : order)
            entries.emplace_back(name, values.at(name));
        return entries;
    }
};

// Names that share lengths and first letters, so that only a full comparison tells them apart.
std::string tag_name(int number) {
    return "act" + std::to_string(number);
}

TEST(TagTable, AgreesWithTheModelAsItGrowsPastTheIndexedSize) {
    for (const int count : {1, 16, 17, 40}) {
        SCOPED_TRACE("tags: " + std::to_string(count));
        TagTable table;
        ModelTable model;
        for (int number = 0; number < count; ++number) {
            table.add(tag_name(number), number + 1);
            model.add(tag_name(number), number + 1);
            // Every earlier tag changes again, from the front and the back of the table.
            table.add(tag_name(number / 2), -3);
            model.add(tag_name(number / 2), -3);
            table.set(tag_name(count - 1 - number / 3), 7);
            if (model.values.count(tag_name(count - 1 - number / 3)) == 0)
                model.order.push_back(tag_name(count - 1 - number / 3));
            model.values[tag_name(count - 1 - number / 3)] = 7;
        }
        EXPECT_EQ(table.entries(), model.entries());
        const TagTable copy = table;
        for (const auto &[name, value] : model.values) {
            EXPECT_EQ(table.get(name), value) << name;
            EXPECT_EQ(copy.get(name), value) << name << " in a copy";
            EXPECT_TRUE(copy.contains(name)) << name;
        }
        for (const std::string &missing :
             std::vector<std::string>{"", "act", tag_name(count), "xct0"}) {
            EXPECT_EQ(copy.get(missing), 0) << missing;
            EXPECT_FALSE(copy.contains(missing)) << missing;
        }
    }
}

TEST(TagTable, TellsApartNamesOfEveryLengthThatDifferInOneByte) {
    // Small tables compare names a word at a time: a byte that differs must show wherever it
    // lies, in a name of any length.
    for (size_t length = 1; length <= 24; ++length) {
        std::string name;
        for (size_t at = 0; at < length; ++at)
            name.push_back(static_cast<char>('a' + at));
        TagTable table;
        table.set(name, 5);
        for (size_t at = 0; at < length; ++at) {
            std::string other = name;
            other[at] = '_';
            EXPECT_FALSE(table.contains(other)) << other;
        }
        EXPECT_EQ(table.get(name), 5) << name;
    }
}

// A table with the given number of tags, each at its number.
TagTable numbered_table(int count) {
    TagTable table;
    for (int number = 0; number < count; ++number)
        table.set(tag_name(number), number);
    return table;
}

struct CopyCase {
    const char *name;
    // Makes the table assigned to and the table assigned from.
    std::function<std::pair<TagTable, TagTable>()> tables;
};

TEST(TagTable, AssignedTablesHoldWhatTheSourceHolds) {
    // Copies of one table keep its names until one gains a name: only their values differ.
    const std::vector<CopyCase> cases = {
        {"a copy whose values changed",
         [] {
             TagTable source = numbered_table(3), target = source;
             source.add(tag_name(1), 5);
             return std::pair{target, source};
         }},
        {"a copy that gained a name",
         [] {
             TagTable source = numbered_table(3), target = source;
             source.set("new", 1);
             return std::pair{target, source};
         }},
        {"into a copy that gained a name",
         [] {
             TagTable source = numbered_table(3), target = source;
             target.set("new", 1);
             return std::pair{target, source};
         }},
        {"copies that each gained a name of their own",
         [] {
             TagTable source = numbered_table(3), target = source;
             source.set("left", 1);
             target.set("right", 2);
             return std::pair{target, source};
         }},
        {"into a table moved away from",
         [] {
             TagTable source = numbered_table(3), target = source;
             TagTable elsewhere = std::move(target);
             return std::pair{std::move(target), source};
         }},
        {"a large copy, which keeps an index by name",
         [] {
             TagTable source = numbered_table(20), target = source;
             source.add(tag_name(19), 1);
             target.set("new", 1);
             return std::pair{target, source};
         }},
    };
    for (const CopyCase &test : cases) {
        SCOPED_TRACE(test.name);
        auto [target, source] = test.tables();
        target = source;
        EXPECT_EQ(target.entries(), source.entries());
        EXPECT_TRUE(target == source);
        for (const auto &[name, value] : source.entries())
            EXPECT_EQ(target.get(name), value) << name;
        for (const char *own : {"new", "right"})
            EXPECT_EQ(target.contains(own), source.contains(own)) << own;
        target.add(source.entries().front().first, 1);
        EXPECT_NE(target.get(source.entries().front().first),
                  source.get(source.entries().front().first))
            << "the copy's values are its own";
    }
}

TEST(TagTable, TablesAreEqualWhenTheyHoldTheSameNamesAndValuesInOrder) {
    const TagTable table = numbered_table(3);
    TagTable changed = table;
    changed.add(tag_name(2), 1);
    TagTable reordered;
    for (const int number : {1, 0, 2})
        reordered.set(tag_name(number), number);
    EXPECT_TRUE(table == TagTable(table));
    EXPECT_TRUE(table == numbered_table(3)) << "built apart";
    EXPECT_FALSE(table == changed);
    EXPECT_FALSE(table == reordered);
    EXPECT_FALSE(table == numbered_table(4));
}

} // namespace
} // namespace zanto

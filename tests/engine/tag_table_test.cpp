// The tag table against the obvious model, for tables small enough to be searched in place and
// large enough to keep an index by name, and for copies of both.
#include "engine/tag_table.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace zanto

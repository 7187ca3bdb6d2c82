// The engine's set of used-up paths against std::set, through the changes the engine and the
// author's tools make: adding in any order, adding twice, taking out and putting back.
#include "engine/path_set.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zanto {
namespace {

std::vector<int64_t> listed(const PathSet &paths) {
    return {paths.begin(), paths.end()};
}

TEST(PathSet, AgreesWithAnOrderedSetThroughInsertsAndErases) {
    PathSet paths;
    std::set<int64_t> model;
    // Ids far apart, negative and repeated, on both sides of 64 (below it, ids are also kept as
    // bits), in an order that is neither rising nor falling.
    const std::vector<int64_t> ids = {7, -3, 64, 7, 0, 1'000'000'007, -3, 63, 12, 64, 5, 63};
    for (size_t step = 0; step < ids.size(); ++step) {
        EXPECT_EQ(paths.insert(ids[step]), model.insert(ids[step]).second) << ids[step];
        if (step % 3 == 2) {
            const int64_t gone = ids[step / 2];
            EXPECT_EQ(paths.erase(gone), model.erase(gone)) << gone;
        }
        EXPECT_EQ(listed(paths), std::vector<int64_t>(model.begin(), model.end()));
    }
    for (const int64_t id : {-4, -3, 0, 5, 6, 12, 63, 64, 1'000'000'007})
        EXPECT_EQ(paths.count(id), model.count(id)) << id;
    EXPECT_EQ(paths.erase(999), 0u) << "an id the set lacks";
    EXPECT_EQ(paths.to_set(), model);
    EXPECT_EQ(PathSet(model), paths);
}

TEST(PathSet, ListsIdsGivenOutOfOrderOnceEachInAscendingOrder) {
    const PathSet paths{9, 2, 9, -1};
    EXPECT_EQ(listed(paths), (std::vector<int64_t>{-1, 2, 9}));
    EXPECT_EQ(paths.size(), 3u);
    PathSet emptied = paths;
    emptied.clear();
    EXPECT_TRUE(emptied.empty());
    EXPECT_NE(emptied, paths);
}

} // namespace
} // namespace zanto

// The field's rules on plain tables: slot assignment, the target search, the receiver's
// movement and Tab's wrapping.
#include "game/field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace zanto {
namespace {

// Signals with the given path ids, kept alive for the active list that points at them.
class Signals {
public:
    // Each id adds a fresh Signal and records its address, so passing the same id twice gives two
    // distinct signals.
    ActiveSignals active(std::initializer_list<int64_t> path_ids) {
        ActiveSignals list;
        for (const int64_t path_id : path_ids)
            list.push_back(&add(path_id));
        return list;
    }
    // The same with each signal's caller named.
    ActiveSignals named(std::initializer_list<std::pair<int64_t, const char *>> callers) {
        ActiveSignals list;
        for (const auto &[path_id, caller] : callers)
            list.push_back(&add(path_id, caller));
        return list;
    }

private:
    // When caller is null, user_name keeps its default value and is not set to an empty string.
    Signal &add(int64_t path_id, const char *caller = nullptr) {
        Signal &signal = store_.emplace_back();
        signal.path_id = path_id;
        if (caller != nullptr)
            signal.user_name = caller;
        return signal;
    }

    // A deque's emplace_back never moves the elements already stored, so every pointer handed out
    // in an ActiveSignals list stays valid. A vector could reallocate and leave those lists
    // dangling.
    std::deque<Signal> store_;
};

TEST(SlotAssignment, FourSignalsFromTheCentreTakeTheFourFarthestSlotsInOrder) {
    Signals signals;
    SlotMap slots;
    // Signals are placed in list order, each on the farthest slot still free. The expected points
    // therefore run from farthest to nearest from the start.
    assign_slots(signals.active({7, 3, 9, 1}), slots, RECEIVER_START);
    EXPECT_EQ(slots.at(7), (Point{165, 155}));
    EXPECT_EQ(slots.at(3), (Point{855, 150}));
    EXPECT_EQ(slots.at(9), (Point{175, 435}));
    EXPECT_EQ(slots.at(1), (Point{845, 430}));
}

TEST(SlotAssignment, ANewSignalTakesTheFreeSlotFarthestFromWhereTheReceiverIsNow) {
    Signals signals;
    SlotMap slots;
    const ActiveSignals first = signals.active({1, 2, 3, 4});
    assign_slots(first, slots, RECEIVER_START);
    const SlotMap before = slots;
    // Signal 2 is used up and 5 arrives while the receiver sits on signal 3's slot.
    const ActiveSignals later{first[0], first[2], first[3], signals.active({5})[0]};
    // All free slots compete here, including the one signal 2 gave back. (855, 150) is the
    // farthest of them from (175, 435), so signal 5 takes over signal 2's place.
    assign_slots(later, slots, {175.0, 435.0});
    EXPECT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots.count(2), 0u) << "a signal no longer active gives its slot back";
    for (const int64_t kept : {1, 3, 4})
        EXPECT_EQ(slots.at(kept), before.at(kept)) << "signal " << kept << " keeps its slot";
    EXPECT_EQ(slots.at(5), (Point{855, 150})) << "the freed slot is the farthest from (175, 435)";

    const SlotMap settled = slots;
    // Only signals without a slot get one. With an unchanged active list the receiver's position
    // makes no difference.
    assign_slots(later, slots, {855.0, 150.0});
    EXPECT_EQ(slots, settled) << "with the same active list nothing moves, wherever the receiver";
}

TEST(SlotAssignment, EqualDistancesGoToTheEarlierSlot) {
    Signals signals;
    SlotMap slots;
    // From (280, 152.5), slots 1 (165, 155) and 2 (395, 150) are both 115.03 away; with every
    // other slot held they are the only ones free.
    for (size_t i = 2; i < NODE_POSITIONS.size(); ++i)
        slots.emplace(100 + static_cast<int64_t>(i), NODE_POSITIONS[i]);
    ActiveSignals active = signals.active({42});
    // Each held slot's owner is also put in the active list. Otherwise assign_slots would give
    // those slots back, as the previous test shows, and more slots would be free.
    for (const auto &[path_id, slot] : slots)
        active.push_back(signals.active({path_id})[0]);
    assign_slots(active, slots, {280.0, 152.5});
    EXPECT_EQ(slots.at(42), (Point{165, 155}));
}

TEST(TargetSearch, OnlyStrictlyWithinNinetyPixels) {
    Signals signals;
    const ActiveSignals active = signals.active({1});
    const SlotMap slots{{1, {400, 295}}};
    struct Case {
        Vec2 receiver;
        bool target;
    };
    // Points exactly 90 away, at (490, 295) and (400, 385), give no target. Points 89.99 away do,
    // so the rule is distance strictly below 90.
    for (const Case &c : {Case{{490.0, 295.0}, false}, Case{{489.99, 295.0}, true},
                          Case{{400.0, 385.0}, false}, Case{{400.0, 205.01}, true}})
        EXPECT_EQ(find_target(active, slots, c.receiver).has_value(), c.target)
            << c.receiver.x << ", " << c.receiver.y;
}

TEST(TargetSearch, NearestWinsAndEqualDistancesGoToTheEarlierActiveSignal) {
    Signals signals;
    const ActiveSignals active = signals.active({1, 2});
    const SlotMap slots{{1, {400, 295}}, {2, {405, 430}}};
    // The result is an index into the active list, not a path id. From (402, 370), signal 2's slot
    // is about 60.07 away and signal 1's about 75.03, so index 1 wins. From (402.5, 362.5), both
    // are 2.5 across and 67.5 down, so the tie goes to index 0.
    EXPECT_EQ(find_target(active, slots, {402.0, 370.0}), 1u) << "60.0 beats 75.0";
    EXPECT_EQ(find_target(active, slots, {402.5, 362.5}), 0u) << "equal distances";
    EXPECT_EQ(find_target(active, slots, {100.0, 100.0}), std::nullopt);
}

TEST(ReceiverMovement, SpeedDirectionAndClamping) {
    struct Case {
        const char *what;
        Vec2 from;
        Steering steering;
        double dt;
        Vec2 to;
    };
    // At 260 pixels a second for 0.05 s the receiver covers 13 pixels. A diagonal splits those 13
    // pixels over both axes by the square root of two.
    const double diagonal = 260.0 * 0.05 / std::sqrt(2.0);
    // The cases fix the clamp at x from 54 to 970 and y from 95 to 515. Example: from (10, 600) a
    // 0.01 s step right reaches x 12.6 and is clamped to (54, 515). A third steering value scales
    // the speed: 0.5 gives 6.5 pixels, 0 gives none. The raw axes only set the direction, so {2,
    // 0} and {-20000, -20000} move no faster.
    for (const Case &c : {
             Case{"right at full speed", {500.0, 300.0}, {1, 0}, 0.05, {513.0, 300.0}},
             Case{"up", {500.0, 300.0}, {0, -1}, 0.05, {500.0, 287.0}},
             Case{"a diagonal is no faster",
                  {500.0, 300.0},
                  {1, 1},
                  0.05,
                  {500.0 + diagonal, 300.0 + diagonal}},
             Case{"two keys one way count once", {500.0, 300.0}, {2, 0}, 0.05, {513.0, 300.0}},
             Case{"pushing against the right edge", {965.0, 300.0}, {1, 0}, 0.05, {970.0, 300.0}},
             Case{"pushing against the top edge", {500.0, 100.0}, {0, -1}, 0.05, {500.0, 95.0}},
             Case{"standing still outside is not clamped",
                  {10.0, 600.0},
                  {0, 0},
                  0.05,
                  {10.0, 600.0}},
             Case{"moving from outside is clamped", {10.0, 600.0}, {1, 0}, 0.01, {54.0, 515.0}},
             Case{"a stick half tilted goes at half speed",
                  {500.0, 300.0},
                  {0.3, 0.0, 0.5},
                  0.05,
                  {506.5, 300.0}},
             Case{"a stick leaning up-left at full tilt",
                  {500.0, 300.0},
                  {-20000.0, -20000.0, 1.0},
                  0.05,
                  {500.0 - diagonal, 300.0 - diagonal}},
             Case{"no speed is no move", {500.0, 300.0}, {1, 0, 0.0}, 0.05, {500.0, 300.0}},
         }) {
        // A tolerance is used because the diagonal cases go through a square root.
        const Vec2 to = move_receiver(c.from, c.steering, c.dt);
        EXPECT_NEAR(to.x, c.to.x, 1e-9) << c.what;
        EXPECT_NEAR(to.y, c.to.y, 1e-9) << c.what;
    }
}

TEST(TabFocus, WrapsBothWaysAndRecoversFromAShrunkList) {
    struct Case {
        int64_t focus;
        int step;
        size_t count;
        size_t next;
    };
    // Steps wrap both ways: 0 back by one of 3 gives 2, and 2 forward gives 0. A focus already
    // past the end, such as 3 of 2, 5 of 2 or 7 of 4, restarts at 0 whichever way it steps. A list
    // of one always gives 0.
    for (const Case &c : {Case{0, 1, 3, 1}, Case{0, -1, 3, 2}, Case{2, 1, 3, 0}, Case{3, 1, 2, 0},
                          Case{5, -1, 2, 0}, Case{7, 1, 4, 0}, Case{0, 1, 1, 0}})
        EXPECT_EQ(step_focus(c.focus, c.step, c.count), c.next)
            << c.focus << " + " << c.step << " of " << c.count;
}

TEST(AetherSubtitle, ActCappedAtThreeAndMaskInAtLeastEightHexDigits) {
    struct Case {
        int64_t act_index;
        int64_t mask;
        const char *subtitle;
    };
    // The act is shown one-based and capped at 3, even for INT64_MAX. The mask prints as unsigned
    // hex, padded to at least 8 digits. 2^32 needs 9 digits, and negative masks print all 16
    // digits of their 64-bit pattern, so -1 gives sixteen f's.
    for (const Case &c : {
             Case{0, 0, "ACT 1   \u2022   MASK 0x00000000"},
             Case{1, 0x1a2, "ACT 2   \u2022   MASK 0x000001a2"},
             Case{2, 0xffffffff, "ACT 3   \u2022   MASK 0xffffffff"},
             Case{7, int64_t{1} << 32, "ACT 3   \u2022   MASK 0x100000000"},
             Case{INT64_MAX, 0, "ACT 3   \u2022   MASK 0x00000000"},
             Case{0, INT64_MIN | 6, "ACT 1   \u2022   MASK 0x8000000000000006"},
             Case{0, -1, "ACT 1   \u2022   MASK 0xffffffffffffffff"},
         })
        EXPECT_EQ(aether_subtitle(c.act_index, c.mask), c.subtitle);
}

TEST(FieldInWords, DirectionAndDistanceFromTheReceiver) {
    struct Case {
        Point slot;
        const char *direction;
        const char *distance;
    };
    // Screen y grows downward, so a slot with a smaller y than the receiver reads as up. (530,
    // 300), 18 and 12 pixels off (512, 288), still counts as here and within reach.
    for (const Case &c : {
             Case{{512, 288}, "here", "within reach"},
             Case{{530, 300}, "here", "within reach"},
             Case{{400, 288}, "left", "close"},
             Case{{600, 200}, "right and up", "close"},
             Case{{512, 500}, "down", "close"},
             Case{{165, 155}, "left and up", "far"},
             Case{{855, 435}, "right and down", "far"},
         }) {
        EXPECT_EQ(direction_in_words(RECEIVER_START, c.slot), c.direction)
            << c.slot.x << "," << c.slot.y;
        EXPECT_EQ(distance_in_words(RECEIVER_START, c.slot), c.distance)
            << c.slot.x << "," << c.slot.y;
    }
}

TEST(FieldInWords, TheFieldNearestFirstWithTheTargetNamed) {
    Signals signals;
    // The caller named "" is spoken as "Unknown caller".
    const ActiveSignals active = signals.named({{1, "Far Fran"}, {2, "Near Nell"}, {3, ""}});
    const SlotMap slots{{1, {855, 435}}, {2, {530, 300}}, {3, {400, 288}}};
    // Signals are read nearest first, with act index 1 spoken as act 2. Only the signal within
    // reach gets the key sentence, built from the key name passed in.
    EXPECT_EQ(describe_field(active, slots, RECEIVER_START, 1, "Enter"),
              "Aether, act 2. 3 signals active. Near Nell, here, within reach: Enter intercepts. "
              "Unknown caller, left, close. Far Fran, right and down, far.");
    // Signals without a slot are left out of the reading but still counted as active. With no
    // target, "None is within reach" is added.
    EXPECT_EQ(describe_field(active, {{1, {855, 435}}}, RECEIVER_START, 0, "Enter"),
              "Aether, act 1. 3 signals active. Far Fran, right and down, far. None is within "
              "reach.");
    // With nothing active, only the header is spoken, with no "None is within reach" sentence, and
    // act index 5 is capped at act 3.
    EXPECT_EQ(describe_field({}, {}, RECEIVER_START, 5, "Enter"),
              "Aether, act 3. 0 signals active.");
    EXPECT_EQ(describe_field(active, {{2, {530, 300}}}, RECEIVER_START, 0, "I or Return"),
              "Aether, act 1. 3 signals active. Near Nell, here, within reach: I or Return "
              "intercepts.");
}

} // namespace
} // namespace zanto

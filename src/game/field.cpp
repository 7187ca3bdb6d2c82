/*
 * Implements the Aether field's rules as plain functions over three pieces of state the caller
 * owns: the active signal list, the slot map from path id to node slot, and the receiver's
 * position. assign_slots keeps the map in step with the list. find_target, the word helpers and
 * describe_field then read both together with the receiver. move_receiver and step_focus compute
 * the next receiver position and focus index. The same 90-pixel reach rule decides both the target
 * and the "within reach" wording.
 */
#include "game/field.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace zanto {
namespace {

// The acts a player is told of: the story has three.
constexpr int64_t LAST_ACT = 3;
// Along an axis, a signal this near is in line with the receiver.
constexpr double IN_LINE = 20.0;
// Under this distance a signal out of reach is close; beyond it, far.
constexpr double CLOSE_RANGE = 300.0;

// The act as the player is told it: counted from 1, never past the last.
int64_t shown_act(int64_t act_index) {
    // Examples: index 0 shows as act 1, index 2 as act 3, and index 5 is held at 3.
    return act_index < LAST_ACT ? act_index + 1 : LAST_ACT;
}

double squared_distance(Vec2 receiver, Point slot) {
    const double dx = slot.x - receiver.x;
    const double dy = slot.y - receiver.y;
    // Kept squared so distances can be compared without a square root; distance_to takes the root
    // when a real length is needed.
    return dx * dx + dy * dy;
}

bool slot_taken(const SlotMap &slots, Point slot) {
    return std::any_of(slots.begin(), slots.end(),
                       [slot](const auto &held) { return held.second == slot; });
}

// The free slot farthest from the receiver, the first in slot order on equal distances.
std::optional<Point> farthest_free_slot(const SlotMap &slots, Vec2 receiver) {
    std::optional<Point> best;
    // Starts below any real distance, so the first free slot always beats having none; the strict
    // > then keeps the earlier slot on ties. Nothing is returned once all twelve slots are taken.
    double best_distance = -1.0;
    for (const Point slot : NODE_POSITIONS) {
        const double distance = squared_distance(receiver, slot);
        if (distance > best_distance && !slot_taken(slots, slot)) {
            best = slot;
            best_distance = distance;
        }
    }
    return best;
}

bool is_active(const ActiveSignals &active, int64_t path_id) {
    return std::any_of(active.begin(), active.end(),
                       [path_id](const Signal *signal) { return signal->path_id == path_id; });
}

} // namespace

void assign_slots(const ActiveSignals &active, SlotMap &slots, Vec2 receiver) {
    // Slots are freed first, so a slot left by a signal that has gone can go to a new signal in
    // the same call.
    std::erase_if(slots, [&active](const auto &held) { return !is_active(active, held.first); });
    for (const Signal *signal : active) {
        // A signal keeps its slot however the receiver moves; only signals without a slot are
        // placed.
        if (slots.count(signal->path_id) != 0) {
            continue;
        }
        const std::optional<Point> slot = farthest_free_slot(slots, receiver);
        if (!slot) {
            // With no free slot, this signal and every later unslotted one stay without a slot
            // until one frees.
            return;
        }
        slots.emplace(signal->path_id, *slot);
    }
}

double distance_to(Vec2 receiver, Point slot) {
    return std::sqrt(squared_distance(receiver, slot));
}

std::optional<size_t> find_target(const ActiveSignals &active, const SlotMap &slots,
                                  Vec2 receiver) {
    std::optional<size_t> target;
    // Starting at TARGET_RANGE with a strict < puts exactly 90 pixels out of reach and keeps the
    // earlier signal on ties.
    double best = TARGET_RANGE;
    for (size_t i = 0; i < active.size(); ++i) {
        const auto slot = slots.find(active[i]->path_id);
        if (slot == slots.end()) {
            continue;
        }
        const double distance = distance_to(receiver, slot->second);
        if (distance < best) {
            best = distance;
            target = i;
        }
    }
    return target;
}

Vec2 move_receiver(Vec2 receiver, Steering steering, double dt) {
    if ((steering.x == 0.0 && steering.y == 0.0) || steering.speed <= 0.0) {
        return receiver;
    }
    const double length = std::hypot(steering.x, steering.y);
    // Dividing by the direction's length makes each move RECEIVER_SPEED * speed * dt long.
    // Steering (1, 1) at speed 1 for 0.5 s gives a step of 130 / 1.414 ≈ 91.9 on each axis, 130
    // pixels in all.
    const double step = RECEIVER_SPEED * steering.speed * dt / length;
    return {std::clamp(receiver.x + steering.x * step, RECEIVER_MIN_X, RECEIVER_MAX_X),
            std::clamp(receiver.y + steering.y * step, RECEIVER_MIN_Y, RECEIVER_MAX_Y)};
}

size_t step_focus(int64_t focus, int step, size_t count) {
    const auto n = static_cast<int64_t>(count);
    // The extra + n and second % turn C++'s negative remainder into a wrapped index. Focus 0, step
    // -1, count 3 gives (-1 + 3) % 3 = 2, and focus 5, step 1, count 3 gives 0.
    return static_cast<size_t>((((focus + step) % n) + n) % n);
}

std::string aether_subtitle(int64_t act_index, int64_t mask) {
    const int64_t act = shown_act(act_index);
    char digits[24];
    // Cast to unsigned so a negative mask prints as sixteen hex digits; mask 255 gives 0x000000ff.
    // The buffer holds "0x", sixteen digits and the terminator.
    std::snprintf(digits, sizeof digits, "0x%08" PRIx64, static_cast<uint64_t>(mask));
    return "ACT " + std::to_string(act) + "   \u2022   MASK " + digits;
}

std::string direction_in_words(Vec2 receiver, Point slot) {
    const double dx = slot.x - receiver.x;
    const double dy = slot.y - receiver.y;
    std::string words;
    // Canvas y grows downward, so a negative dy means up. Receiver (512, 288) and slot (165, 155)
    // give dx -347 and dy -133, which reads "left and up". An offset of exactly 20 still counts as
    // in line.
    if (std::abs(dx) > IN_LINE)
        words = dx < 0 ? "left" : "right";
    if (std::abs(dy) > IN_LINE)
        words += std::string(words.empty() ? "" : " and ") + (dy < 0 ? "up" : "down");
    return words.empty() ? "here" : words;
}

std::string distance_in_words(Vec2 receiver, Point slot) {
    const double distance = distance_to(receiver, slot);
    if (distance < TARGET_RANGE)
        return "within reach";
    // A slot 150 pixels away is close, and one 300 or more pixels away is far.
    return distance < CLOSE_RANGE ? "close" : "far";
}

std::string describe_field(const ActiveSignals &active, const SlotMap &slots, Vec2 receiver,
                           int64_t act_index, std::string_view intercept_keys) {
    std::vector<size_t> placed;
    for (size_t i = 0; i < active.size(); ++i)
        if (slots.count(active[i]->path_id) != 0)
            placed.push_back(i);
    const auto distance = [&](size_t i) {
        return distance_to(receiver, slots.at(active[i]->path_id));
    };
    // The sort is stable, so signals at equal distance keep their active order.
    std::stable_sort(placed.begin(), placed.end(),
                     [&](size_t a, size_t b) { return distance(a) < distance(b); });
    const std::optional<size_t> target = find_target(active, slots, receiver);
    std::string sentence = "Aether, act " + std::to_string(shown_act(act_index)) + ". " +
                           std::to_string(active.size()) +
                           (active.size() == 1 ? " signal active." : " signals active.");
    for (const size_t i : placed) {
        const Point slot = slots.at(active[i]->path_id);
        const std::string name = active[i]->user_name.value_or("");
        sentence += " " + (name.empty() ? std::string("Unknown caller") : name) + ", " +
                    direction_in_words(receiver, slot) + ", " + distance_in_words(receiver, slot) +
                    (target == i ? ": " + std::string(intercept_keys) + " intercepts." : ".");
    }
    // Said only when at least one signal is placed but none is the target.
    if (!target && !placed.empty())
        sentence += " None is within reach.";
    return sentence;
}

} // namespace zanto

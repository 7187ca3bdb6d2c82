#include "game/field.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace zanto {
namespace {

// The acts a player is told of: the story has three.
constexpr int64_t LAST_ACT = 3;

double squared_distance(Vec2 receiver, Point slot) {
    const double dx = slot.x - receiver.x;
    const double dy = slot.y - receiver.y;
    return dx * dx + dy * dy;
}

bool slot_taken(const SlotMap &slots, Point slot) {
    return std::any_of(slots.begin(), slots.end(),
                       [slot](const auto &held) { return held.second == slot; });
}

// The free slot farthest from the receiver, the first in slot order on equal distances.
std::optional<Point> farthest_free_slot(const SlotMap &slots, Vec2 receiver) {
    std::optional<Point> best;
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
    std::erase_if(slots, [&active](const auto &held) { return !is_active(active, held.first); });
    for (const Signal *signal : active) {
        if (slots.count(signal->path_id) != 0) {
            continue;
        }
        const std::optional<Point> slot = farthest_free_slot(slots, receiver);
        if (!slot) {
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

Vec2 move_receiver(Vec2 receiver, HeldDirection direction, double dt) {
    if (direction.x == 0 && direction.y == 0) {
        return receiver;
    }
    const double length = std::hypot(direction.x, direction.y);
    const double step = RECEIVER_SPEED * dt / length;
    return {std::clamp(receiver.x + direction.x * step, RECEIVER_MIN_X, RECEIVER_MAX_X),
            std::clamp(receiver.y + direction.y * step, RECEIVER_MIN_Y, RECEIVER_MAX_Y)};
}

size_t step_focus(int64_t focus, int step, size_t count) {
    const auto n = static_cast<int64_t>(count);
    return static_cast<size_t>((((focus + step) % n) + n) % n);
}

std::string aether_subtitle(int64_t act_index, int64_t mask) {
    const int64_t act = act_index < LAST_ACT ? act_index + 1 : LAST_ACT;
    char digits[24];
    std::snprintf(digits, sizeof digits, "0x%08" PRIx64, static_cast<uint64_t>(mask));
    return "ACT " + std::to_string(act) + "   \u2022   MASK " + digits;
}

} // namespace zanto

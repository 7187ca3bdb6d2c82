// The Aether field's rules, apart from any screen or sound: the twelve node slots that active
// signals sit on, which slot a newly active signal takes, which signal is the target, and how
// the receiver moves. Plain functions over the active list, the slot map and the receiver.
#pragma once

#include "audio/geometry.h"
#include "engine/content.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// The node slots, in the order that breaks ties when a slot is chosen.
inline constexpr std::array<Point, 12> NODE_POSITIONS{{{165, 155},
                                                       {395, 150},
                                                       {625, 155},
                                                       {855, 150},
                                                       {170, 300},
                                                       {400, 295},
                                                       {630, 300},
                                                       {850, 295},
                                                       {175, 435},
                                                       {405, 430},
                                                       {635, 435},
                                                       {845, 430}}};

// A signal is within reach when the receiver is strictly nearer than this to its slot.
inline constexpr double TARGET_RANGE = 90.0;
// The receiver's speed in canvas pixels per second, diagonals included.
inline constexpr double RECEIVER_SPEED = 260.0;
// Where the receiver starts a story: the middle of the canvas.
inline constexpr Vec2 RECEIVER_START{512.0, 288.0};
// Where a moving receiver is kept: x 54..970, y 95..515.
inline constexpr double RECEIVER_MIN_X = 54.0;
inline constexpr double RECEIVER_MAX_X = 970.0;
inline constexpr double RECEIVER_MIN_Y = 95.0;
inline constexpr double RECEIVER_MAX_Y = 515.0;

// Signal path id to the slot it holds.
using SlotMap = std::map<int64_t, Point>;
using ActiveSignals = std::vector<const Signal *>;

// Frees the slots of signals no longer active, then gives each active signal without a slot
// the free slot farthest from the receiver (the first in slot order on equal distances).
// Running it again with the same active list changes nothing.
void assign_slots(const ActiveSignals &active, SlotMap &slots, Vec2 receiver);

// The index in the active list of the target: the signal whose slot is nearest the receiver
// and strictly within TARGET_RANGE, the first in active order on equal distances. Signals
// without a slot are passed over.
std::optional<size_t> find_target(const ActiveSignals &active, const SlotMap &slots, Vec2 receiver);

// Straight-line distance from the receiver to a slot.
double distance_to(Vec2 receiver, Point slot);

// Where the player steers the receiver: a direction (x right, y down; opposite keys cancel) and
// how fast, as a share of RECEIVER_SPEED: 1 for keys, the stick's tilt for a controller.
struct Steering {
    double x = 0.0;
    double y = 0.0;
    double speed = 1.0;
};

// The receiver after dt seconds of moving as steered, kept inside the field; a receiver that
// does not move stays exactly where it is. The length of the direction does not matter, so a
// diagonal is no faster.
Vec2 move_receiver(Vec2 receiver, Steering steering, double dt);

// The index one step (1 or -1) from focus, wrapping around a list of count > 0 signals, also
// when focus lies beyond the end of a list that has since shrunk.
size_t step_focus(int64_t focus, int step, size_t count);

// A signal's place seen from the receiver, in words: "left and up", "right", "here" when it is
// in line both ways (within 20 pixels on each axis).
std::string direction_in_words(Vec2 receiver, Point slot);
// How far a signal is, in words: "within reach" (under TARGET_RANGE), "close" (under 300
// pixels) or "far".
std::string distance_in_words(Vec2 receiver, Point slot);
// The field described for a player who asks where they are: the act, how many signals are
// active, and each one, nearest first, with its direction and distance in words, the target
// named as the one the intercept keys ("Enter") intercept.
std::string describe_field(const ActiveSignals &active, const SlotMap &slots, Vec2 receiver,
                           int64_t act_index, std::string_view intercept_keys);

// The field's subtitle: "ACT {act}   •   MASK {mask}", the act counted from 1 and never past
// 3, the story mask as "0x" and at least eight lower-case hex digits. The mask is a set of bits,
// so one with its top bit set shows all sixteen digits of its bits rather than a minus sign.
std::string aether_subtitle(int64_t act_index, int64_t mask);

} // namespace zanto

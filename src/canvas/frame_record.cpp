#include "canvas/frame_record.h"

#include <algorithm>

namespace zanto {
namespace {

// SDL2_gfx may set a pixel beside a shape's nominal edge; rows beyond it are counted in.
constexpr int SHAPE_MARGIN = 1;

struct Rows {
    int first, end;
};

Rows rows_of(const Box &box) {
    return {box.y, box.y + box.h};
}

Rows rows_of_call(const DrawCall &call, int canvas_height) {
    if (const auto *text = std::get_if<TextCall>(&call)) {
        return rows_of(text->area);
    }
    if (const auto *status = std::get_if<StatusCall>(&call)) {
        return rows_of(status->panel);
    }
    if (const auto *line = std::get_if<LineCall>(&call)) {
        return {std::min(line->y1, line->y2), std::max(line->y1, line->y2) + 1};
    }
    if (const auto *drawn = std::get_if<ShapeCall>(&call)) {
        const Shape &shape = drawn->shape;
        const bool circle = shape.kind == ShapeKind::ring || shape.kind == ShapeKind::disc;
        const int top = circle ? drawn->y - shape.radius : drawn->y;
        const int bottom = circle ? drawn->y + shape.radius + 1 : drawn->y + shape.height;
        return {top - SHAPE_MARGIN, bottom + SHAPE_MARGIN};
    }
    return {0, canvas_height};
}

bool opens_with_background(const std::vector<DrawCall> &calls) {
    return !calls.empty() && std::holds_alternative<BackgroundCall>(calls.front());
}

// Sorts spans and joins those that overlap or touch.
std::vector<RowSpan> joined(std::vector<RowSpan> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const RowSpan &a, const RowSpan &b) { return a.first < b.first; });
    std::vector<RowSpan> rows;
    for (const RowSpan &span : spans) {
        if (!rows.empty() && span.first <= rows.back().end) {
            rows.back().end = std::max(rows.back().end, span.end);
        } else {
            rows.push_back(span);
        }
    }
    return rows;
}

} // namespace

RowSpan rows_touched(const DrawCall &call, int canvas_height) {
    const Rows rows = rows_of_call(call, canvas_height);
    return {std::clamp(rows.first, 0, canvas_height), std::clamp(rows.end, 0, canvas_height)};
}

void FrameRecord::add(DrawCall call) {
    if (std::holds_alternative<BackgroundCall>(call)) {
        covered_run_ = some_run();
        now_.clear();
        run_ = 0;
    }
    now_.push_back(std::move(call));
}

std::span<const DrawCall> FrameRecord::take_unrun() {
    const std::span<const DrawCall> unrun{now_.data() + run_, now_.size() - run_};
    run_ = now_.size();
    return unrun;
}

std::vector<RowSpan> FrameRecord::changed_rows(int canvas_height) const {
    if (!presented_ || !opens_with_background(before_) || !opens_with_background(now_)) {
        return {{0, canvas_height}};
    }
    // Where the calls are the same up to some point, so are the canvases; a call that differs
    // (or has no partner) can change the rows it touches, and blending later calls over them
    // changes nothing outside those rows.
    std::vector<RowSpan> spans;
    const std::size_t calls = std::max(before_.size(), now_.size());
    for (std::size_t i = 0; i < calls; ++i) {
        const bool in_before = i < before_.size(), in_now = i < now_.size();
        if (in_before && in_now && before_[i] == now_[i]) {
            continue;
        }
        for (const DrawCall *call :
             {in_before ? &before_[i] : nullptr, in_now ? &now_[i] : nullptr}) {
            const RowSpan rows = call ? rows_touched(*call, canvas_height) : RowSpan{0, 0};
            if (!rows.empty()) {
                spans.push_back(rows);
            }
        }
    }
    return joined(std::move(spans));
}

void FrameRecord::finish() {
    std::swap(before_, now_);
    now_.clear();
    run_ = 0;
    covered_run_ = false;
    presented_ = true;
}

} // namespace zanto

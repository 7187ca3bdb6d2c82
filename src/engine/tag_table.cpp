#include "engine/tag_table.h"

#include "engine/readings.h"

namespace zanto {

int64_t TagTable::get(std::string_view name) const {
    const auto found = index_.find(name);
    return found == index_.end() ? 0 : entries_[found->second].second;
}

bool TagTable::contains(std::string_view name) const {
    return index_.count(name) != 0;
}

int64_t *TagTable::find(std::string_view name) {
    const auto found = index_.find(name);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
}

void TagTable::set(const std::string &name, int64_t value) {
    if (int64_t *existing = find(name)) {
        *existing = value;
        return;
    }
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, value);
}

void TagTable::add(const std::string &name, int64_t amount) {
    set(name, wrapping_add(get(name), amount));
}

} // namespace zanto

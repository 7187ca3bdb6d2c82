// The log and the achievements are both lists opened from the field: the same keys scroll them
// and close them back to the field, and each says its current entry in its own way.
#pragma once

#include "game/screen.h"

namespace zanto {

class ListScreen : public Screen {
public:
    void key(ZantoGame &game, const Press &press) override;

protected:
    // Down or Page Down, and Up or Page Up.
    virtual void scroll_down(ZantoGame &game) = 0;
    virtual void scroll_up(ZantoGame &game) = 0;
    // Replay: says the current entry again, where the list does.
    virtual void repeat(ZantoGame &) {}
};

} // namespace zanto

// The two yes/no prompts, the interception prompt and the connection prompt, share their keys:
// the arrows and Tab move between YES and NO, Enter answers with the one selected, Y answers
// yes, and N or Escape answer no.
#pragma once

#include "game/screen.h"

namespace zanto {

class YesNoPrompt : public Screen {
public:
    void key(ZantoGame &game, const Press &press) override;

protected:
    virtual void yes(ZantoGame &game) = 0;
    virtual void no(ZantoGame &game) = 0;
    // Draws the prompt's YES / NO buttons at a height, and the keys under them.
    static void draw_answers(const ZantoGame &game, Canvas &canvas, int top, int footer_y);
    // "YES selected." or "NO selected.", and the keys that answer.
    static std::string describe_answers(const ZantoGame &game);
};

} // namespace zanto

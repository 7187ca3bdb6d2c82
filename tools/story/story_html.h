// The story map as one self-contained HTML page: the same signals, routes and marks as the DOT
// map, laid out in one column per act, drawn in SVG, with a little script and nothing fetched.
// Hovering or focusing a signal lights its ways in and out and dims the rest; every signal is a
// stop of the Tab key, the arrow keys follow its routes, and a live line says where focus is.
#pragma once

#include "story_map.h"
#include "story_search.h"

#include <string>

namespace zanto::story {

// The page, from <!DOCTYPE html> to </html>.
std::string story_html(const StoryIndex &index, const Exploration &exploration,
                       const MapView &view = {});

} // namespace zanto::story

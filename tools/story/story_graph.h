// The story map: a Graphviz graph of the signals, grouped by the act in which they first come
// on, with an edge for each connection to the signals that choosing it makes active, as the
// checker's exploration of every play-through found them.
#pragma once

#include "story_search.h"

#include <string>

namespace zanto::story {

// The map as DOT text (render with `dot -Tsvg`).
std::string story_dot(const StoryIndex &index, const Exploration &exploration);

} // namespace zanto::story

// The story map: a Graphviz graph of the signals, grouped by the act in which they first come
// on, with an edge for each connection to the signals that choosing it makes active, as the
// checker's exploration of every play-through found them. Edges say what opens them, and the
// check run's blocked hijacks, stuck acts and unreachable signals are marked. A view narrows
// the map to one act or to the neighbourhood of one signal.
#pragma once

#include "story_map.h"
#include "story_search.h"

#include <string>

namespace zanto::story {

// The map as DOT text (render with `dot -Tsvg`).
std::string story_dot(const StoryIndex &index, const Exploration &exploration,
                      const MapView &view = {});

} // namespace zanto::story

/*
 * Writes the story map as Graphviz DOT text. story_dot takes the signals in view and groups them
 * into one cluster per first act, with negative acts meaning never on the field. Each node gets a
 * style by precedence (blocked, then inactive, then hijack), and each act found in
 * exploration.stuck gets an extra stuck node inside its cluster. A first pass over the routes adds
 * a faded plaintext node for each route end that lies outside the view, and a shared end node if
 * any route finishes the story. A second pass then writes the edges, so edges come after every
 * node.
 */
#include "story_graph.h"

#include <map>
#include <sstream>

namespace zanto::story {
namespace {

const char *const END_NODE = "the_end";
const char *const BLOCKED_COLOUR = "#c0392b";
const char *const FADED_COLOUR = "#777777";

// A DOT string literal.
std::string quoted(const std::string &text) {
    // Turns text into a quoted DOT literal by escaping quotes and backslashes, so a label such as
    // Dock "A" stays one string.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        // A newline becomes the two-character escape that DOT renders as a line break, which is
        // how the multi-line labels below are built.
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

// Node ids are derived from the signal's index in data.signals, so signal 12 becomes s12.
std::string node_name(uint32_t signal) {
    return "s" + std::to_string(signal);
}

std::string node_label(const Signal &signal, const std::string &mark) {
    // A missing or empty user name falls back to "unknown caller"; the path id always follows it
    // in parentheses.
    const std::string caller =
        signal.user_name && !signal.user_name->empty() ? *signal.user_name : "unknown caller";
    std::string label = caller + " (" + std::to_string(signal.path_id) + ")";
    if (signal.name && !signal.name->empty())
        label += "\n" + *signal.name;
    if (const std::string needs = condition_words(signal.comparisons, signal.asa_mask);
        !needs.empty())
        label += "\nneeds " + needs;
    if (!mark.empty())
        label += "\n" + mark;
    return label;
}

void write_node(std::ostream &out, const Exploration &exploration, uint32_t number,
                const Signal &signal) {
    const std::string mark = signal_mark(exploration, number, signal.hijack);
    out << "    " << node_name(number) << " [label=" << quoted(node_label(signal, mark));
    // Only one style is applied. A blocked signal is styled as blocked even if it is also inactive
    // or a hijack.
    if (exploration.blocked.count(number) != 0)
        out << ", shape=octagon, style=\"filled,bold\", fillcolor=\"#f5b7b1\", color=\""
            << BLOCKED_COLOUR << "\"";
    else if (!exploration.signal_active[number])
        out << ", style=\"dashed\", fontcolor=\"" << FADED_COLOUR << "\"";
    else if (signal.hijack)
        out << ", shape=hexagon, style=\"filled\", fillcolor=\"#fde2c8\"";
    out << "];\n";
}

// A signal outside the view that a route in view leads to or comes from: named, nothing more.
void write_outside_node(std::ostream &out, const Exploration &exploration, uint32_t number,
                        const Signal &signal) {
    // first_act is 0-based and negative when the signal never came on, so act 0 is printed as "act
    // 1" and a negative act adds no act line.
    const int64_t act = exploration.first_act[number];
    out << "  " << node_name(number) << " [label="
        << quoted(signal_title(signal) + (act >= 0 ? "\nact " + std::to_string(act + 1) : ""))
        << ", shape=plaintext, fontcolor=\"" << FADED_COLOUR << "\"];\n";
}

// Shifts to 1-based act numbers; a negative act names the cluster for signals never on the field.
std::string act_title(int64_t act) {
    return act < 0 ? "Never on the field" : "Act " + std::to_string(act + 1);
}

std::string edge_label(const Connection &connection) {
    std::string label = connection.name.value_or("unnamed");
    if (const std::string opens = condition_words(connection.comparisons, connection.required_mask);
        !opens.empty())
        label += "\nif " + opens;
    return label;
}

void write_edge(std::ostream &out, const StoryIndex &index, const Route &route) {
    // A route with no target ends the story and points to the shared end node.
    const std::string target = route.target == NONE ? END_NODE : node_name(route.target);
    out << "  " << node_name(route.signal) << " -> " << target;
    // A route with no connection means the signal finished without one; it is drawn dashed.
    if (route.connection == NONE)
        out << " [style=dashed, label=\"finishes\"]";
    else
        out << " [label=" << quoted(edge_label(index.connection(route.connection))) << "]";
    out << ";\n";
}

// A route counts as in view when either of its ends is shown. A missing target is never looked up.
bool in_view(const std::set<uint32_t> &shown, const Route &route) {
    return shown.count(route.signal) != 0 || (route.target != NONE && shown.count(route.target));
}

} // namespace

std::string story_dot(const StoryIndex &index, const Exploration &exploration,
                      const MapView &view) {
    const GameData &data = index.data();
    const std::set<uint32_t> shown = signals_in_view(index, exploration, view);
    std::ostringstream out;
    out << "digraph story {\n"
        << "  rankdir=LR;\n"
        << "  newrank=true;\n"
        << "  node [shape=box, style=\"rounded\", fontname=\"DejaVu Sans\", fontsize=11];\n"
        << "  edge [fontname=\"DejaVu Sans\", fontsize=9];\n";
    // Because the map is ordered by act, clusters come out in ascending act order, with
    // never-on-field (negative) first.
    std::map<int64_t, std::vector<uint32_t>> by_act;
    for (const uint32_t number : shown)
        by_act[exploration.first_act[number]].push_back(number);
    for (const auto &[act, signals] : by_act) {
        out << "  subgraph cluster_act_" << (act < 0 ? std::string("none") : std::to_string(act))
            << " {\n    label=" << quoted(act_title(act)) << ";\n    style=\"rounded\";\n";
        for (const uint32_t number : signals)
            write_node(out, exploration, number, data.signals[number]);
        // The stuck marker is written inside the act's cluster, so Graphviz draws it in that act's
        // box.
        if (const auto stuck = exploration.stuck.find(act); stuck != exploration.stuck.end())
            out << "    stuck_" << act << " [label=\"STUCK: no move leads on in this act\", "
                << "shape=octagon, style=\"filled,bold\", fillcolor=\"#f5b7b1\", color=\""
                << BLOCKED_COLOUR << "\"];\n";
        out << "  }\n";
    }
    std::set<uint32_t> outside;
    bool ends = false;
    // The insert result ensures each outside signal is declared once, however many routes touch
    // it.
    for (const Route &route : exploration.routes) {
        if (!in_view(shown, route))
            continue;
        // Checks both ends of the route. A missing target is skipped here and handled by the end
        // node instead.
        for (const uint32_t end : {route.signal, route.target})
            if (end != NONE && shown.count(end) == 0 && outside.insert(end).second)
                write_outside_node(out, exploration, end, data.signals[end]);
        ends = ends || route.target == NONE;
    }
    if (ends)
        out << "  " << END_NODE << " [label=\"The end\", shape=doubleoctagon];\n";
    // The second pass uses the same in_view test as the first, so every edge it writes has both of
    // its ends already declared.
    for (const Route &route : exploration.routes)
        if (in_view(shown, route))
            write_edge(out, index, route);
    out << "}\n";
    return out.str();
}

} // namespace zanto::story

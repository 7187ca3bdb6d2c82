#include "story_graph.h"

#include <map>
#include <sstream>

namespace zanto::story {
namespace {

const char *const END_NODE = "the_end";

// A DOT string literal.
std::string quoted(const std::string &text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

std::string node_name(uint32_t signal) {
    return "s" + std::to_string(signal);
}

std::string node_label(const Signal &signal) {
    const std::string caller =
        signal.user_name && !signal.user_name->empty() ? *signal.user_name : "unknown caller";
    std::string label = caller + " (" + std::to_string(signal.path_id) + ")";
    if (signal.name && !signal.name->empty())
        label += "\n" + *signal.name;
    return label;
}

void write_node(std::ostream &out, uint32_t number, const Signal &signal, bool reached) {
    out << "    " << node_name(number) << " [label=" << quoted(node_label(signal));
    if (signal.hijack)
        out << ", shape=hexagon, style=\"filled\", fillcolor=\"#fde2c8\"";
    if (!reached)
        out << ", style=\"dashed\", fontcolor=\"#777777\"";
    out << "];\n";
}

std::string act_title(int64_t act) {
    return act < 0 ? "Never on the field" : "Act " + std::to_string(act + 1);
}

} // namespace

std::string story_dot(const StoryIndex &index, const Exploration &exploration) {
    const GameData &data = index.data();
    std::ostringstream out;
    out << "digraph story {\n"
        << "  rankdir=LR;\n"
        << "  newrank=true;\n"
        << "  node [shape=box, style=\"rounded\", fontname=\"DejaVu Sans\", fontsize=11];\n"
        << "  edge [fontname=\"DejaVu Sans\", fontsize=9];\n";
    std::map<int64_t, std::vector<uint32_t>> by_act;
    for (uint32_t number = 0; number < data.signals.size(); ++number)
        by_act[exploration.first_act[number]].push_back(number);
    for (const auto &[act, signals] : by_act) {
        out << "  subgraph cluster_act_" << (act < 0 ? std::string("none") : std::to_string(act))
            << " {\n    label=" << quoted(act_title(act)) << ";\n    style=\"rounded\";\n";
        for (const uint32_t number : signals)
            write_node(out, number, data.signals[number], act >= 0);
        out << "  }\n";
    }
    out << "  " << END_NODE << " [label=\"The end\", shape=doubleoctagon];\n";
    for (const Route &route : exploration.routes) {
        const std::string target = route.target == NONE ? END_NODE : node_name(route.target);
        out << "  " << node_name(route.signal) << " -> " << target;
        if (route.connection == NONE)
            out << " [style=dashed]";
        else
            out << " [label=" << quoted(index.connection(route.connection).name.value_or("unnamed"))
                << "]";
        out << ";\n";
    }
    out << "}\n";
    return out.str();
}

} // namespace zanto::story

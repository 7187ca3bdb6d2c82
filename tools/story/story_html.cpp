/*
 * Builds one self-contained HTML page holding an SVG story map, its style and its script.
 * story_html keeps each route with an end in view and adds that route's ends to the drawn set.
 * lay_out then places the drawn signals in one column per first act, with never-on-field last and
 * an end node after that. Act titles, edges and nodes are written in that order. Each node carries
 * its summary as aria-label, so the script can show it in #said. The script matches edges to nodes
 * through their data-from and data-to attributes and the ids from node_id; ArrowRight and
 * ArrowLeft follow the first matching edge in document order.
 */
#include "story_html.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace zanto::story {
namespace {

// Pixel sizes of the SVG layout: the node box, the steps between columns and rows, and the space
// kept around the map and above it for act titles.
constexpr int NODE_WIDTH = 230;
constexpr int NODE_HEIGHT = 64;
constexpr int COLUMN_STEP = 340;
constexpr int ROW_STEP = 96;
constexpr int MARGIN = 40;
constexpr int TITLE_HEIGHT = 40;

// The end of the story, drawn as a node of its own after the last column.
constexpr uint32_t END = NONE;

// Escapes the four characters that matter in element text and in double-quoted attribute values,
// which are the only kinds of attribute this file writes.
std::string escaped(const std::string &text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string node_id(uint32_t signal) {
    return signal == END ? "end" : "n" + std::to_string(signal);
}

struct Place {
    int x = 0;
    int y = 0;
};

struct Layout {
    std::map<uint32_t, Place> places; // by signal, END included when a route ends
    std::map<int64_t, int> column_x;  // by act, -1 for never on the field
    int width = 0;
    int height = 0;
};

// One column per act in act order, "never on the field" last, the end after them.
Layout lay_out(const Exploration &exploration, const std::set<uint32_t> &drawn, bool ends) {
    std::map<int64_t, std::vector<uint32_t>> by_act;
    for (const uint32_t signal : drawn) {
        const int64_t act = exploration.first_act[signal];
        by_act[act < 0 ? INT64_MAX : act].push_back(signal);
    }
    Layout layout;
    int column = 0;
    // tallest starts at 1, so even an empty map is one row high.
    size_t tallest = 1;
    for (const auto &[act, signals] : by_act) {
        const int x = MARGIN + column++ * COLUMN_STEP;
        layout.column_x[act == INT64_MAX ? -1 : act] = x;
        // Rows stack down from below the title band: y = 40 + 40 + row * 96.
        for (size_t row = 0; row < signals.size(); ++row)
            layout.places[signals[row]] = {x, MARGIN + TITLE_HEIGHT +
                                                  static_cast<int>(row) * ROW_STEP};
        tallest = std::max(tallest, signals.size());
    }
    if (ends)
        layout.places[END] = {MARGIN + column++ * COLUMN_STEP, MARGIN + TITLE_HEIGHT};
    // At least one column's width is kept even when nothing is drawn.
    layout.width = 2 * MARGIN + std::max(column, 1) * COLUMN_STEP;
    layout.height = 2 * MARGIN + TITLE_HEIGHT + static_cast<int>(tallest) * ROW_STEP;
    return layout;
}

std::string connection_words(const StoryIndex &index, const Route &route) {
    if (route.connection == NONE)
        return "finishes without a connection";
    const Connection &connection = index.connection(route.connection);
    std::string words = connection.name.value_or("unnamed");
    if (const std::string opens = condition_words(connection.comparisons, connection.required_mask);
        !opens.empty())
        words += ", if " + opens;
    return words;
}

std::string signal_words(const GameData &data, uint32_t signal) {
    return signal == END ? "The end" : signal_title(data.signals[signal]);
}

// What a signal is and where its routes go, said when it has the focus.
std::string summary(const StoryIndex &index, const Exploration &exploration, uint32_t signal) {
    const GameData &data = index.data();
    std::string text = signal_words(data, signal) + ".";
    if (signal != END) {
        const Signal &record = data.signals[signal];
        if (const std::string needs = condition_words(record.comparisons, record.asa_mask);
            !needs.empty())
            text += " Needs " + needs + ".";
        if (const std::string mark = signal_mark(exploration, signal, record.hijack); !mark.empty())
            text += " " + mark + ".";
    }
    for (const Route &route : exploration.routes)
        if (route.target == signal)
            text += " In: from " + signal_words(data, route.signal) + " by " +
                    connection_words(index, route) + ".";
    for (const Route &route : exploration.routes)
        if (route.signal == signal)
            text += " Out: " + connection_words(index, route) + " to " +
                    signal_words(data, route.target) + ".";
    return text;
}

void write_edge(std::ostream &out, const StoryIndex &index, const Layout &layout,
                const Route &route) {
    // at() requires both ends to have a place, which story_html ensures by adding each kept
    // route's ends to drawn.
    const Place from = layout.places.at(route.signal);
    const Place to = layout.places.at(route.target);
    const int x1 = from.x + NODE_WIDTH;
    const int y1 = from.y + NODE_HEIGHT / 2;
    const int x2 = to.x;
    const int y2 = to.y + NODE_HEIGHT / 2;
    // Draws a cubic curve from the right middle of the source to the left middle of the target,
    // with control points pushed sideways by at least 60 px. With x1 = 270 and x2 = 380, half the
    // gap is 55, so the bend is 60.
    const int bend = std::max(60, std::abs(x2 - x1) / 2);
    out << "<g class=\"edge\" data-from=\"" << node_id(route.signal) << "\" data-to=\""
        << node_id(route.target) << "\"><path d=\"M" << x1 << "," << y1 << " C" << x1 + bend << ","
        << y1 << " " << x2 - bend << "," << y2 << " " << x2 << "," << y2 << "\""
        << (route.connection == NONE ? " class=\"finish\"" : "")
        << " marker-end=\"url(#arrow)\"/><text x=\"" << (x1 + x2) / 2 << "\" y=\""
        << (y1 + y2) / 2 - 4 << "\">" << escaped(connection_words(index, route)) << "</text></g>\n";
}

void write_node(std::ostream &out, const StoryIndex &index, const Exploration &exploration,
                const Layout &layout, uint32_t signal, bool in_view) {
    const Place at = layout.places.at(signal);
    std::string classes = "node";
    std::string mark;
    if (signal != END) {
        const Signal &record = index.data().signals[signal];
        mark = signal_mark(exploration, signal, record.hijack);
        // "blocked" wins over "never" (any mark), while "hijack" can be added alongside either.
        if (exploration.blocked.count(signal) != 0)
            classes += " blocked";
        else if (!mark.empty())
            classes += " never";
        if (record.hijack)
            classes += " hijack";
    }
    // Signals drawn only because a route in view reaches them get "outside", which the style
    // fades.
    if (!in_view)
        classes += " outside";
    const std::string title = signal_words(index.data(), signal);
    out << "<g class=\"" << classes << "\" id=\"" << node_id(signal)
        << "\" tabindex=\"0\" role=\"button\" aria-label=\""
        << escaped(summary(index, exploration, signal)) << "\"><rect x=\"" << at.x << "\" y=\""
        << at.y << "\" width=\"" << NODE_WIDTH << "\" height=\"" << NODE_HEIGHT
        << "\" rx=\"10\"/><text x=\"" << at.x + 10 << "\" y=\"" << at.y + 24 << "\">"
        << escaped(title) << "</text>";
    if (!mark.empty())
        out << "<text class=\"mark\" x=\"" << at.x + 10 << "\" y=\"" << at.y + 46 << "\">"
            << escaped(mark) << "</text>";
    out << "</g>\n";
}

// These classes match the ones write_node and write_edge emit; dim and lit are toggled by the
// script.
const char *const STYLE =
    R"(body{font-family:"DejaVu Sans",sans-serif;margin:1em;background:#fafafa}
svg text{font-size:12px;pointer-events:none}
.node rect{fill:#fff;stroke:#2c7a7b;stroke-width:1.5}
.node.hijack rect{fill:#fde2c8}
.node.never rect{stroke-dasharray:5 4;stroke:#888}
.node.blocked rect{fill:#f5b7b1;stroke:#c0392b;stroke-width:3}
.node.outside{opacity:.55}
.node .mark{fill:#c0392b;font-weight:bold}
.node:focus{outline:none}.node:focus rect{stroke:#000;stroke-width:4}
.edge path{fill:none;stroke:#7f8c8d;stroke-width:1.4}
.edge path.finish{stroke-dasharray:6 4}
.edge text{fill:#34495e;font-size:10px}
.dim{opacity:.15}.lit path{stroke:#d35400;stroke-width:3}.lit text{fill:#d35400;font-weight:bold}
#said{min-height:1.5em;margin:.5em 0;font-weight:bold}
)";

// Lights a signal's routes and neighbours while it has the pointer or the focus; the arrow keys
// move the focus along routes (right: out, left: in) and down the column (up, down).
const char *const SCRIPT = R"(const nodes=[...document.querySelectorAll('.node')];
const edges=[...document.querySelectorAll('.edge')];
const said=document.getElementById('said');
function light(node){const id=node.id;const near=new Set([id]);
edges.forEach(e=>{const on=e.dataset.from===id||e.dataset.to===id;e.classList.toggle('lit',on);
e.classList.toggle('dim',!on);if(on){near.add(e.dataset.from);near.add(e.dataset.to);}});
nodes.forEach(n=>n.classList.toggle('dim',!near.has(n.id)));said.textContent=node.getAttribute('aria-label');}
function clear(){edges.concat(nodes).forEach(x=>x.classList.remove('lit','dim'));}
function along(node,key){const id=node.id;let next=null;
if(key==='ArrowRight'){const e=edges.find(e=>e.dataset.from===id);next=e&&e.dataset.to;}
if(key==='ArrowLeft'){const e=edges.find(e=>e.dataset.to===id);next=e&&e.dataset.from;}
if(key==='ArrowDown'||key==='ArrowUp'){const x=node.querySelector('rect').getAttribute('x');
const column=nodes.filter(n=>n.querySelector('rect').getAttribute('x')===x);
next=(column[column.indexOf(node)+(key==='ArrowDown'?1:-1)]||{}).id;}
return next&&document.getElementById(next);}
nodes.forEach(n=>{n.addEventListener('mouseenter',()=>light(n));n.addEventListener('mouseleave',clear);
n.addEventListener('focus',()=>light(n));n.addEventListener('blur',clear);
n.addEventListener('keydown',ev=>{const next=along(n,ev.key);if(next){ev.preventDefault();next.focus();}});});
)";

} // namespace

std::string story_html(const StoryIndex &index, const Exploration &exploration,
                       const MapView &view) {
    const std::set<uint32_t> shown = signals_in_view(index, exploration, view);
    std::set<uint32_t> drawn = shown;
    std::vector<Route> routes;
    bool ends = false;
    for (const Route &route : exploration.routes) {
        const bool from_view = shown.count(route.signal) != 0;
        // A finishing route's missing target is never looked up in shown.
        const bool to_view = route.target != END && shown.count(route.target) != 0;
        if (!from_view && !to_view)
            continue;
        routes.push_back(route);
        drawn.insert(route.signal);
        if (route.target == END)
            ends = true;
        else
            drawn.insert(route.target);
    }
    const Layout layout = lay_out(exploration, drawn, ends);
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<title>Story map</title>\n<style>\n"
        << STYLE << "</style>\n</head>\n<body>\n"
        << "<h1>Story map</h1>\n<p>Tab moves between signals; the arrow keys follow routes (right "
           "out, left in) and move up and down an act. Hovering or focusing a signal lights its "
           "ways in and out.</p>\n<p id=\"said\" aria-live=\"polite\"></p>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << layout.width << "\" height=\""
        << layout.height << "\" viewBox=\"0 0 " << layout.width << " " << layout.height
        << "\" role=\"group\" aria-label=\"Story map\">\n"
        << "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" "
           "markerWidth=\"7\" markerHeight=\"7\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 "
           "z\" fill=\"#7f8c8d\"/></marker></defs>\n";
    // column_x is ordered by act key, so the -1 title is written first even though its column is
    // drawn last.
    for (const auto &[act, x] : layout.column_x) {
        out << "<text class=\"act\" x=\"" << x << "\" y=\"" << MARGIN + 10
            << "\" style=\"font-size:15px;font-weight:bold\">"
            << (act < 0 ? std::string("Never on the field") : "Act " + std::to_string(act + 1));
        if (const auto stuck = exploration.stuck.find(act); stuck != exploration.stuck.end())
            out << " \xe2\x80\x94 STUCK: no move leads on";
        out << "</text>\n";
    }
    // Edges are written before nodes, so, in SVG's document-order painting, node boxes cover the
    // edges' ends.
    for (const Route &route : routes)
        write_edge(out, index, layout, route);
    for (const auto &[signal, place] : layout.places)
        write_node(out, index, exploration, layout, signal, signal == END || shown.count(signal));
    out << "</svg>\n<script>\n" << SCRIPT << "</script>\n</body>\n</html>\n";
    return out.str();
}

} // namespace zanto::story

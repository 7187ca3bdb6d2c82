/*
 * Turns a finished or stopped exploration into findings, matches them with the author's
 * declarations, and renders the result as JSON or as lines for a person. Judge reads the
 * exploration's record of blocked hijacks, stuck acts and what was never reached, and adds one
 * finding per case; each add is followed by held_by, which edits the finding just added. judge()
 * puts the lint phase's findings first and then marks every finding whose kind and subject match a
 * declaration. read_declarations validates the declarations file, and check_json, check_text and
 * exit_status all read the same CheckResult.
 */
#include "story_check.h"

#include "engine/json_fields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

namespace zanto::story {
namespace {

// The sixteen kinds a declaration may name; read_declaration refuses any other. Judge itself adds
// only eight of them, from "blocked" on, and none of the first eight is produced in this file.
constexpr std::array<const char *, 16> KINDS = {"unknown_member",
                                                "tag_never_written",
                                                "tag_never_read",
                                                "mask_bit_never_set",
                                                "sound_without_entry",
                                                "note_without_text",
                                                "name_without_clip",
                                                "unknown_preferred_connection",
                                                "blocked",
                                                "stuck",
                                                "signal_never_active",
                                                "hijack_never_started",
                                                "connection_never_offered",
                                                "note_never_collected",
                                                "achievement_never_collected",
                                                "act_never_reached"};

// Falls back to "unknown caller" when the caller's name is missing or empty, and appends the
// signal's name only when it is non-empty; a signal with caller "Mara" and no name reads "Mara".
std::string signal_words(const Signal &signal) {
    const std::string caller =
        signal.user_name && !signal.user_name->empty() ? *signal.user_name : "unknown caller";
    return signal.name && !signal.name->empty() ? caller + " — " + *signal.name : caller;
}

// An unnamed connection reads "unnamed connection", so every connection finding has words to show.
std::string connection_words(const Signal &signal, const Connection &connection) {
    return signal_words(signal) + " → " + connection.name.value_or("unnamed connection");
}

// A connection's subject: its id, or "PATH:INDEX" for one without an id.
Json connection_subject(const Signal &signal, size_t index) {
    // index must lie within signal.connections. A connection without an id, at index 3 of the
    // signal with path id 12, gets the string subject "12:3".
    const Connection &connection = signal.connections[index];
    if (connection.id)
        return *connection.id;
    return std::to_string(signal.path_id) + ":" + std::to_string(index);
}

// Judges a single exploration. found_ collects findings in the order findings() walks them and is
// moved out at its end, so findings() is meant to be called once; endings() reads only the
// exploration and can be called at any time.
class Judge {
public:
    // The order of initialisation follows the order the members are declared in: index_ and data_
    // come from the search and are declared before everywhere_, which is built from them and from
    // the whole exploration, once, for every unreached subject.
    Judge(const StorySearch &search, const Exploration &seen, const StoryPlaces *places)
        : search_(search), index_(search.index()), data_(index_.data()), seen_(seen),
          places_(places), everywhere_(Scene::of_search(index_, seen)) {}

    std::vector<Finding> findings() {
        // A hijack's broadcast changes neither tags nor mask before its switchboard is judged,
        // so the story it was queued in is the story it blocked.
        for (const auto &[hijack, sighting] : seen_.blocked) {
            add("blocked", data_.signals[hijack].path_id, signal_words(data_.signals[hijack]),
                "the hijack lists connections but none is eligible", sighting, signal_path(hijack));
            // held_by must come straight after add, because it changes whichever finding is last
            // in found_.
            held_by(held_blocked(index_, search_.story_in(sighting.state), hijack));
        }
        // Acts are counted from 1, as the game shows them.
        for (const auto &[act, sighting] : seen_.stuck) {
            // The act is reported counted from 1: a stuck state in act index 0 gets subject 1 and
            // reads "act 1".
            add("stuck", act + 1, "act " + std::to_string(act + 1),
                "the story is not over and no move leads anywhere", sighting);
            held_by(held_stuck(index_, search_.story_in(sighting.state)));
        }
        unreached_signals();
        unoffered_connections();
        uncollected_rewards();
        // Act index 0 is never judged. For act index 2 the finding has subject 3, reads "act 3 of
        // N" where N is act_count() + 1, and points at entry 1 of act_tags, whose entries begin
        // with the threshold for act index 1.
        for (size_t act = 1; act < seen_.act_reached.size(); ++act)
            if (!seen_.act_reached[act]) {
                add("act_never_reached", static_cast<int64_t>(act + 1),
                    "act " + std::to_string(act + 1) + " of " +
                        std::to_string(index_.act_count() + 1),
                    "no play-through sets every bit of the threshold that begins this act",
                    std::nullopt, JsonPath("act_tags").entry(act - 1));
                held_by(held_act(index_, everywhere_, act));
            }
        return std::move(found_);
    }

    // Gives one entry per ending, carrying the signal's path id and words, the connection's name
    // or null, the number of states that ended there and the witness of the first of them.
    // check_text reads these members by name.
    Json endings() const {
        Json endings = Json::array();
        for (const Ending &ending : seen_.endings) {
            const Signal &signal = data_.signals[ending.signal];
            Json entry = {{"signal", signal.path_id}, {"about", signal_words(signal)}};
            entry["connection"] = nullptr;
            // A connection is null both when there is no connection (NONE) and when the connection
            // has no name.
            if (ending.connection != NONE) {
                const Connection &connection = index_.connection(ending.connection);
                entry["connection"] = connection.name ? Json(*connection.name) : Json(nullptr);
            }
            entry["states"] = ending.states;
            entry["witness"] = search_.witness(ending.first);
            endings.push_back(std::move(entry));
        }
        return endings;
    }

private:
    // A new finding starts undeclared, with the fault as its reason. It gets a witness only when a
    // sighting is given, and a place only when a path is given and places_ is not null.
    void add(const char *kind, Json subject, std::string about, std::string fault,
             std::optional<Sighting> sighting = std::nullopt,
             std::optional<JsonPath> path = std::nullopt) {
        Finding finding{kind, std::move(subject), std::move(about), false, std::move(fault), {}, {},
                        {}};
        if (sighting)
            finding.witness = search_.witness(*sighting);
        if (path && places_ != nullptr)
            finding.place = places_->in_story(*path);
        found_.push_back(std::move(finding));
    }

    // Gives the finding just added the conditions that held it, and names them in its reason.
    void held_by(Holds held) {
        Finding &finding = found_.back();
        // The held conditions are appended after "; " only when they put something into words;
        // they are kept in held either way.
        const std::string words = held_words(held);
        if (!words.empty())
            finding.reason += "; " + words;
        finding.held = std::move(held);
    }

    static JsonPath signal_path(size_t signal) { return JsonPath("signals").entry(signal); }

    void unreached_signals() {
        for (size_t number = 0; number < data_.signals.size(); ++number) {
            const Signal &signal = data_.signals[number];
            // A hijack is judged by whether it ever started and any other signal by whether it was
            // ever active, so each signal gives at most one of the two kinds.
            if (signal.hijack ? seen_.hijack_started[number] : seen_.signal_active[number])
                continue;
            if (signal.hijack)
                add("hijack_never_started", signal.path_id, signal_words(signal),
                    "no play-through queues and plays this hijack", std::nullopt,
                    signal_path(number));
            else
                add("signal_never_active", signal.path_id, signal_words(signal),
                    "no play-through puts this signal on the field", std::nullopt,
                    signal_path(number));
            held_by(held_signal(index_, everywhere_, number));
        }
    }

    void unoffered_connections() {
        for (uint32_t number = 0; number < index_.connection_count(); ++number) {
            if (seen_.connection_offered[number])
                continue;
            const uint32_t owner = index_.signal_of_connection(number);
            const Signal &signal = data_.signals[owner];
            // The connection's place among its owner's connections is its global number minus the
            // global number of the owner's first connection: if the owner's connections start at
            // 40, connection 42 is place 2, at signals[owner].connections[2].
            const size_t place = number - index_.connection_number(owner, 0);
            add("connection_never_offered", connection_subject(signal, place),
                connection_words(signal, signal.connections[place]),
                "no play-through offers this connection on a switchboard", std::nullopt,
                signal_path(owner).member("connections").entry(place));
            held_by(held_connection(index_, everywhere_, number));
        }
    }

    void uncollected_rewards() {
        const std::vector<std::string> &notes = index_.note_keys();
        for (size_t number = 0; number < notes.size(); ++number)
            if (!test_bit(seen_.notes, number)) {
                // A note key with no text is named by its key and is given no path, because the
                // notes table is only pointed at when it holds text for this key.
                const std::string *text = data_.note_text(notes[number]);
                add("note_never_collected", notes[number], text ? *text : notes[number],
                    "no play-through records this note", std::nullopt,
                    text ? std::optional(JsonPath("notes").member(notes[number])) : std::nullopt);
            }
        const std::vector<int64_t> &achievements = index_.achievement_numbers();
        for (size_t number = 0; number < achievements.size(); ++number)
            if (!test_bit(seen_.achievements, number)) {
                const int64_t achievement = achievements[number];
                // An achievement is named only when its number is a valid index into
                // achievement_names; the check for a negative number comes before the unsigned
                // cast. Number 7 with five names reads "achievement 7" and gets no path.
                const bool named = achievement >= 0 && static_cast<uint64_t>(achievement) <
                                                           data_.achievement_names.size();
                add("achievement_never_collected", achievement,
                    named ? data_.achievement_names[static_cast<size_t>(achievement)]
                          : "achievement " + std::to_string(achievement),
                    "no play-through earns this achievement", std::nullopt,
                    named
                        ? std::optional(
                              JsonPath("achievement_names").entry(static_cast<size_t>(achievement)))
                        : std::nullopt);
            }
    }

    const StorySearch &search_;
    const StoryIndex &index_;
    const GameData &data_;
    const Exploration &seen_;
    const StoryPlaces *places_;
    const Scene everywhere_; // what any visited state held
    std::vector<Finding> found_;
};

std::string format_seconds(double seconds) {
    char text[32];
    // Always three decimals: 1.5 seconds reads "1.500".
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string subject_text(const Json &subject) {
    // A string subject is shown bare, and any other subject as JSON text, so 12 prints as 12 and a
    // note key prints without quotes.
    return subject.is_string() ? subject.get<std::string>() : subject.dump();
}

Json place_json(const FindingPlace &place) {
    Json json = {{"file", place.file.string()}};
    // Line and column are null when the place has no position in the file, while file and path are
    // always given.
    json["line"] = place.at ? Json(place.at->line) : Json(nullptr);
    json["column"] = place.at ? Json(place.at->column) : Json(nullptr);
    json["path"] = place.path.text();
    return json;
}

// "FILE:LINE:COLUMN: PATH", as compilers place their messages.
std::string place_text(const FindingPlace &place) {
    return file_message(place.file, place.at, place.path.text());
}

// A member of a declaration that the checker does not know is a slip, never meant: a
// misspelled "overlay" would make a declaration hold for every check.
void refuse_unknown_members(const JsonFields &fields) {
    // Throws at the first member it does not know, adding a suggestion only when a nearest known
    // name was found.
    for (const UnknownMember &member : fields.unknown_members({})) {
        const std::string hint =
            member.nearest.empty() ? "" : ": did you mean \"" + member.nearest + "\"?";
        throw ValueError(member.path, "is not a member the checker knows" + hint);
    }
}

// A declaration, checked whole; nothing when it holds only for the checks with (or without) the
// overlay and this is not one of them.
std::optional<Declaration> read_declaration(const Json &entry, const JsonPath &where,
                                            bool overlay) {
    if (!entry.is_object())
        throw ValueError(where, "is not an object");
    JsonFields fields(entry, where);
    // subject may be any JSON value, and it is later compared with finding subjects as JSON: 12
    // and "12" do not match.
    Declaration declaration{fields.text("kind"), fields.required("subject"), fields.text("reason")};
    if (std::find(KINDS.begin(), KINDS.end(), declaration.kind) == KINDS.end())
        fields.fail("kind", "is not a kind of finding");
    if (declaration.reason.empty())
        fields.fail("reason", "is missing: say why the finding is intended");
    const Json *only = fields.find("overlay");
    // Unknown members are refused before the overlay filter below drops a declaration, so a
    // malformed declaration fails even in a check it does not apply to.
    refuse_unknown_members(fields);
    // With no overlay member the declaration holds for both kinds of check; with one, only when
    // its truth value equals overlay.
    if (only != nullptr && truth_value(*only) != overlay)
        return std::nullopt;
    return declaration;
}

} // namespace

std::vector<Declaration> read_declarations(const std::filesystem::path &data_dir, bool overlay) {
    const std::filesystem::path file = data_dir / DECLARED_FINDINGS_FILE;
    // A missing file means nothing is declared, so every finding counts as undeclared.
    if (!std::filesystem::exists(file))
        return {};
    return with_places(file, [&] {
        const Json document = read_json_object_file(file);
        JsonFields top(document, {});
        const Json &entries = top.array("declared");
        std::vector<Declaration> declarations;
        // Each entry is checked at its own path, declared[i], so an error names the entry it came
        // from.
        for (size_t i = 0; i < entries.size(); ++i)
            if (auto declaration =
                    read_declaration(entries[i], top.at("declared").entry(i), overlay))
                declarations.push_back(std::move(*declaration));
        // Unknown top-level members are refused only after every entry has been read.
        refuse_unknown_members(top);
        return declarations;
    });
}

std::optional<std::pair<std::string, size_t>> CheckResult::stopping_limit() const {
    // Only a state or time limit names an option. A whole search and a failed one both give
    // nothing, so callers use exploration.complete() to tell them apart.
    switch (exploration.stopped) {
    case Stop::States:
        return std::make_pair("--max-states", limits.max_states);
    case Stop::Seconds:
        return std::make_pair("--max-seconds", size_t{limits.max_seconds});
    case Stop::None:
    case Stop::Failed:
        break;
    }
    return std::nullopt;
}

bool CheckResult::has_undeclared() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding &finding) { return !finding.declared; });
}

int CheckResult::exit_status() const {
    // An incomplete search outranks findings: it returns 4 even when undeclared findings exist,
    // because nothing it found is proved.
    if (!exploration.complete())
        return INCOMPLETE_STATUS;
    return has_undeclared() ? FINDINGS_STATUS : 0;
}

CheckResult judge(const StorySearch &search, const Exploration &exploration,
                  const std::vector<Declaration> &declarations, CheckInput input) {
    Judge judge(search, exploration, input.places);
    std::vector<Finding> findings = std::move(input.static_findings);
    // The lint phase's findings stay first, and the exploration's follow in the order Judge adds
    // them.
    for (Finding &found : judge.findings())
        findings.push_back(std::move(found));
    CheckResult result{exploration, search.limits(), std::move(findings),
                       {},          judge.endings(), input.names_checked};
    for (const Declaration &declaration : declarations) {
        bool used = false;
        // A declaration excuses every finding with its kind and subject, not only the first. When
        // two declarations match the same finding, the later one's reason wins. A declaration that
        // matches nothing is kept as unused.
        for (Finding &finding : result.findings)
            if (finding.kind == declaration.kind && finding.subject == declaration.subject) {
                finding.declared = true;
                finding.reason = declaration.reason;
                used = true;
            }
        if (!used)
            result.unused.push_back(declaration);
    }
    return result;
}

std::string check_json(const CheckResult &result) {
    const Exploration &seen = result.exploration;
    Json report = {{"complete", seen.complete()},     {"states", seen.states},
                   {"transitions", seen.transitions}, {"seconds", seen.seconds},
                   {"endings", result.endings},       {"findings", Json::array()}};
    for (const Finding &finding : result.findings) {
        Json entry = {{"kind", finding.kind},
                      {"subject", finding.subject},
                      {"about", finding.about},
                      {"declared", finding.declared},
                      {"reason", finding.reason}};
        entry["witness"] = finding.witness ? Json(*finding.witness) : Json(nullptr);
        entry["place"] = finding.place ? place_json(*finding.place) : Json(nullptr);
        entry["held_by"] = held_json(finding.held);
        report["findings"].push_back(std::move(entry));
    }
    // The "stopped" member appears only when a state or time limit ended the search.
    if (const auto limit = result.stopping_limit())
        report["stopped"] = {{"limit", limit->first}, {"value", limit->second}};
    // An indent of -1 keeps the object on one line, and the true third argument escapes non-ASCII
    // text such as the arrows in the "about" strings.
    return report.dump(-1, ' ', true);
}

std::vector<std::string> check_text(const CheckResult &result, const std::string &story) {
    const Exploration &seen = result.exploration;
    std::vector<std::string> lines = {"Checked " + story + ": " + std::to_string(seen.states) +
                                      " states, " + std::to_string(seen.transitions) +
                                      " transitions, " + format_seconds(seen.seconds) + " s"};
    lines.push_back("Endings:");
    for (const Json &ending : result.endings) {
        // A null connection, either NONE or an unnamed one, is shown as an ending that finishes by
        // itself.
        const std::string connection = ending["connection"].is_string()
                                           ? " → " + ending["connection"].get<std::string>()
                                           : " (finishes by itself)";
        const size_t states = ending["states"].get<size_t>();
        lines.push_back("  " + ending["about"].get<std::string>() + connection + ": " +
                        std::to_string(states) + (states == 1 ? " ended state" : " ended states"));
    }
    if (result.endings.empty())
        lines.push_back("  none: no play-through reaches the credits");
    for (const Finding &finding : result.findings) {
        lines.push_back((finding.declared ? "declared " : "FINDING ") + finding.kind + " " +
                        subject_text(finding.subject) + " (" + finding.about +
                        "): " + finding.reason);
        if (finding.place)
            lines.push_back("  at " + place_text(*finding.place));
        // An undeclared finding already carries its held conditions in its reason, from held_by. A
        // declared one had its reason replaced by the author's, so its conditions get their own
        // line here.
        if (finding.declared && !finding.held.holds.empty())
            lines.push_back("  " + held_words(finding.held));
        if (finding.witness) {
            lines.push_back("  shortest witness, to replay with zanto-story play:");
            for (const std::string &command : *finding.witness)
                lines.push_back("    " + command);
        }
    }
    if (!result.names_checked)
        lines.push_back("note: spoken names not checked: no " + std::string(MEDIA_MANIFEST_FILE) +
                        " beside the story");
    for (const Declaration &unused : result.unused)
        lines.push_back("note: declared " + unused.kind + " " + subject_text(unused.subject) +
                        " did not occur");
    // The verdict checks in order: a stopping limit first, then undeclared findings, and only then
    // the clean line.
    if (const auto limit = result.stopping_limit())
        lines.push_back("INCOMPLETE: " + limit->first + " " + std::to_string(limit->second) +
                        " stopped the search after " + std::to_string(seen.states) +
                        " states; nothing is proved. Raise the limit with " + limit->first +
                        " N, or lift it with " + limit->first + " 0.");
    else if (result.has_undeclared())
        lines.push_back("The story has findings that are not declared in " +
                        std::string(DECLARED_FINDINGS_FILE) + ".");
    else
        lines.push_back("Clean: every finding is declared.");
    return lines;
}

} // namespace zanto::story

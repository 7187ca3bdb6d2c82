#include "story_check.h"

#include "engine/json_fields.h"
#include "text/name_clips.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

namespace zanto::story {
namespace {

constexpr std::array<const char *, 9> KINDS = {"blocked",
                                               "stuck",
                                               "signal_never_active",
                                               "hijack_never_started",
                                               "connection_never_offered",
                                               "note_never_collected",
                                               "achievement_never_collected",
                                               "act_never_reached",
                                               "name_without_clip"};

std::string signal_words(const Signal &signal) {
    const std::string caller =
        signal.user_name && !signal.user_name->empty() ? *signal.user_name : "unknown caller";
    return signal.name && !signal.name->empty() ? caller + " — " + *signal.name : caller;
}

std::string connection_words(const Signal &signal, const Connection &connection) {
    return signal_words(signal) + " → " + connection.name.value_or("unnamed connection");
}

// A connection's subject: its id, or "PATH:INDEX" for one without an id.
Json connection_subject(const Signal &signal, size_t index) {
    const Connection &connection = signal.connections[index];
    if (connection.id)
        return *connection.id;
    return std::to_string(signal.path_id) + ":" + std::to_string(index);
}

class Judge {
public:
    Judge(const StorySearch &search, const Exploration &seen, const MediaManifest *manifest)
        : search_(search), index_(search.index()), data_(index_.data()), seen_(seen),
          manifest_(manifest) {}

    std::vector<Finding> findings() {
        for (const auto &[hijack, sighting] : seen_.blocked)
            add("blocked", data_.signals[hijack].path_id, signal_words(data_.signals[hijack]),
                "the hijack lists connections but none is eligible", sighting);
        for (const auto &[act, sighting] : seen_.stuck)
            add("stuck", act, "act " + std::to_string(act + 1),
                "the story is not over and no move leads anywhere", sighting);
        unreached_signals();
        unoffered_connections();
        uncollected_rewards();
        for (size_t act = 1; act < seen_.act_reached.size(); ++act)
            if (!seen_.act_reached[act])
                add("act_never_reached", static_cast<int64_t>(act),
                    "act threshold " + std::to_string(act) + " of " +
                        std::to_string(index_.act_count()),
                    "no play-through sets every bit of this act's threshold");
        if (manifest_ != nullptr)
            unspoken_names();
        return std::move(found_);
    }

    Json endings() const {
        Json endings = Json::array();
        for (const Ending &ending : seen_.endings) {
            const Signal &signal = data_.signals[ending.signal];
            Json entry = {{"signal", signal.path_id}, {"about", signal_words(signal)}};
            entry["connection"] = nullptr;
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
    void add(const char *kind, Json subject, std::string about, std::string fault,
             std::optional<Sighting> sighting = std::nullopt) {
        Finding finding{kind, std::move(subject), std::move(about), false, std::move(fault), {}};
        if (sighting)
            finding.witness = search_.witness(*sighting);
        found_.push_back(std::move(finding));
    }

    void unreached_signals() {
        for (size_t number = 0; number < data_.signals.size(); ++number) {
            const Signal &signal = data_.signals[number];
            if (signal.hijack && !seen_.hijack_started[number])
                add("hijack_never_started", signal.path_id, signal_words(signal),
                    "no play-through queues and plays this hijack");
            else if (!signal.hijack && !seen_.signal_active[number])
                add("signal_never_active", signal.path_id, signal_words(signal),
                    "no play-through puts this signal on the field");
        }
    }

    void unoffered_connections() {
        for (uint32_t number = 0; number < index_.connection_count(); ++number) {
            if (seen_.connection_offered[number])
                continue;
            const uint32_t owner = index_.signal_of_connection(number);
            const Signal &signal = data_.signals[owner];
            const size_t place = number - index_.connection_number(owner, 0);
            add("connection_never_offered", connection_subject(signal, place),
                connection_words(signal, signal.connections[place]),
                "no play-through offers this connection on a switchboard");
        }
    }

    void uncollected_rewards() {
        const std::vector<std::string> &notes = index_.note_keys();
        for (size_t number = 0; number < notes.size(); ++number)
            if (!test_bit(seen_.notes, number)) {
                const std::string *text = data_.note_text(notes[number]);
                add("note_never_collected", notes[number], text ? *text : notes[number],
                    "no play-through records this note");
            }
        const std::vector<int64_t> &achievements = index_.achievement_numbers();
        for (size_t number = 0; number < achievements.size(); ++number)
            if (!test_bit(seen_.achievements, number)) {
                const int64_t achievement = achievements[number];
                const bool named = achievement >= 0 && static_cast<uint64_t>(achievement) <
                                                           data_.achievement_names.size();
                add("achievement_never_collected", achievement,
                    named ? data_.achievement_names[static_cast<size_t>(achievement)]
                          : "achievement " + std::to_string(achievement),
                    "no play-through earns this achievement");
            }
    }

    // Every caller's and destination's name the game would speak, once, with no clip for it.
    void unspoken_names() {
        std::set<std::string> heard;
        const auto hear = [&](const std::optional<std::string> &name, const std::string &about) {
            const std::optional<std::string> clip = find_name_clip(name.value_or(""));
            if (!clip || has_recording(*clip) || !heard.insert(*name).second)
                return;
            add("name_without_clip", *name, about,
                "no recording speaks this name: give the media manifest a \"" + *clip + "\" entry");
        };
        for (const Signal &signal : data_.signals) {
            hear(signal.user_name, "caller of " + signal_words(signal));
            for (const Connection &connection : signal.connections)
                hear(connection.name, "destination of " + signal_words(signal));
        }
    }

    bool has_recording(const std::string &clip) const {
        const auto entry = manifest_->audio.find(clip);
        return entry != manifest_->audio.end() && !entry->second.empty();
    }

    const StorySearch &search_;
    const StoryIndex &index_;
    const GameData &data_;
    const Exploration &seen_;
    const MediaManifest *manifest_;
    std::vector<Finding> found_;
};

std::string format_seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string subject_text(const Json &subject) {
    return subject.is_string() ? subject.get<std::string>() : subject.dump();
}

} // namespace

std::vector<Declaration> read_declarations(const std::filesystem::path &data_dir, bool overlay) {
    const std::filesystem::path file = data_dir / DECLARED_FINDINGS_FILE;
    if (!std::filesystem::exists(file))
        return {};
    const Json document = read_json_object_file(file);
    JsonFields top(document, "", file);
    const Json &entries = top.array("declared");
    std::vector<Declaration> declarations;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string where = "declared[" + std::to_string(i) + "]";
        if (!entries[i].is_object())
            top.fail(where, "is not an object");
        JsonFields fields(entries[i], where, file);
        Declaration declaration{fields.text("kind"), fields.required("subject"),
                                fields.text("reason")};
        if (std::find(KINDS.begin(), KINDS.end(), declaration.kind) == KINDS.end())
            fields.fail("kind", "is not a kind of finding");
        if (declaration.reason.empty())
            fields.fail("reason", "is missing: say why the finding is intended");
        const Json *only = fields.find("overlay");
        if (only == nullptr || truth_value(*only) == overlay)
            declarations.push_back(std::move(declaration));
    }
    return declarations;
}

std::optional<std::pair<std::string, size_t>> CheckResult::stopping_limit() const {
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
    if (!exploration.complete())
        return INCOMPLETE_STATUS;
    return has_undeclared() ? FINDINGS_STATUS : 0;
}

CheckResult judge(const StorySearch &search, const Exploration &exploration,
                  const std::vector<Declaration> &declarations, const MediaManifest *manifest) {
    Judge judge(search, exploration, manifest);
    CheckResult result{exploration, search.limits(), judge.findings(),
                       {},          judge.endings(), manifest != nullptr};
    for (const Declaration &declaration : declarations) {
        bool used = false;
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
        report["findings"].push_back(std::move(entry));
    }
    if (const auto limit = result.stopping_limit())
        report["stopped"] = {{"limit", limit->first}, {"value", limit->second}};
    return report.dump(-1, ' ', true);
}

std::vector<std::string> check_text(const CheckResult &result, const std::string &story) {
    const Exploration &seen = result.exploration;
    std::vector<std::string> lines = {"Checked " + story + ": " + std::to_string(seen.states) +
                                      " states, " + std::to_string(seen.transitions) +
                                      " transitions, " + format_seconds(seen.seconds) + " s"};
    lines.push_back("Endings:");
    for (const Json &ending : result.endings) {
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

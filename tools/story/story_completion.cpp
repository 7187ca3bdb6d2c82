/*
 * Completes the word being typed in the story player from three sources. At the start of a line it
 * offers command names, which are the first words of command_summary. After "intercept" it offers
 * the path ids of the signals now active, and after "connect" the indexes of the open
 * switchboard's connections. Anything else gets no completions.
 */
#include "story_completion.h"

#include "text/text.h"

namespace zanto::story {
namespace {

// The candidates that start with the word typed so far.
std::vector<std::string> starting_with(const std::vector<std::string> &candidates,
                                       std::string_view word) {
    std::vector<std::string> found;
    for (const std::string &candidate : candidates)
        if (candidate.starts_with(word))
            found.push_back(candidate);
    return found;
}

std::vector<std::string> active_path_ids(const StoryPlayer &player) {
    std::vector<std::string> ids;
    for (const Signal *signal : player.engine().state().active)
        ids.push_back(std::to_string(signal->path_id));
    return ids;
}

std::vector<std::string> switchboard_indexes(const StoryPlayer &player) {
    std::vector<std::string> indexes;
    // With no switchboard open there is nothing to connect, so nothing is offered. Otherwise the
    // offers run from 0 to one less than the number of connections.
    if (player.switchboard())
        for (size_t at = 0; at < player.switchboard()->connections.size(); ++at)
            indexes.push_back(std::to_string(at));
    return indexes;
}

} // namespace

std::vector<std::string> command_words() {
    std::vector<std::string> words;
    for (const std::string &line : command_summary())
        words.push_back(line.substr(0, line.find(' ')));
    return words;
}

std::vector<std::string> completions(const StoryPlayer &player, std::string_view before,
                                     std::string_view word) {
    // Only the text before the word counts, trimmed of spaces, and it must be exactly one command
    // word. After "connect 2 " nothing is offered.
    const std::string_view command = trim_space(before);
    if (command.empty())
        return starting_with(command_words(), word);
    if (command == "intercept")
        return starting_with(active_path_ids(player), word);
    if (command == "connect")
        return starting_with(switchboard_indexes(player), word);
    return {};
}

} // namespace zanto::story

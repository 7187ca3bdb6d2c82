// Runs the real zanto-story binary for the story tests: arguments, a script on its standard
// input, and the exit status with everything it printed.
#pragma once

#include "engine/readings.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace zanto::story_tool {

// The shipped story's folder, and the tests' own story folders.
inline const std::filesystem::path SHIPPED = std::filesystem::path(ZANTO_SOURCE_DATA_ROOT) / "data";
inline const std::filesystem::path FIXTURES = ZANTO_TEST_FIXTURES;

inline std::string file_text(const std::filesystem::path &path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;

    // Every line of the output parsed as JSON.
    std::vector<Json> answers() const {
        std::vector<Json> parsed;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            parsed.push_back(Json::parse(line));
        return parsed;
    }
};

inline std::string quoted(const std::string &text) {
    return "'" + text + "'";
}

// Runs zanto-story with the arguments, feeding the script to its standard input; `launcher`,
// when given, is a command line that runs it (such as a resource limit).
inline ToolRun run_tool(const std::string &arguments, const std::string &script = "",
                        const std::string &launcher = "") {
    testing::TempDir io;
    const std::filesystem::path input = io.write("script", script);
    const std::filesystem::path out = io.path() / "out";
    const std::filesystem::path err = io.path() / "err";
    const std::string command = launcher + " " + quoted(ZANTO_STORY_BINARY) + " " + arguments +
                                " < " + quoted(input) + " > " + quoted(out) + " 2> " + quoted(err);
    const int status = std::system(command.c_str());
    return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, file_text(out), file_text(err)};
}

} // namespace zanto::story_tool

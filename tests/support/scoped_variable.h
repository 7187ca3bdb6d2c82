// An environment variable set, or unset, for the length of one test, then given back the value
// it had before.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace zanto::testing {

class ScopedVariable {
public:
    ScopedVariable(const char *name, const std::optional<std::string> &value) : name_(name) {
        if (const char *previous = std::getenv(name)) {
            previous_ = previous;
        }
        set(value);
    }
    ~ScopedVariable() { set(previous_); }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    void set(const std::optional<std::string> &value) const {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

    const char *name_;                    // the variable
    std::optional<std::string> previous_; // its value before the test, if it had one
};

} // namespace zanto::testing

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One statement of the command line:
//   Name=value        puts a property
//   Name              gets a property, or calls a method without arguments
//   Name(a, "b", &)   calls a method; "&" marks an out argument, a trailing one may be left off
struct Statement {
    enum class Kind { Put, GetOrCall, Call };
    struct Argument {
        std::string text;
        bool out = false;
    };

    Kind kind = Kind::GetOrCall;
    std::string member;
    std::vector<Argument> arguments;  // for Put, the one value

    // None, with the reason in `error`, for text that is no statement.
    static std::optional<Statement> parse(std::string_view text, std::string& error);
};

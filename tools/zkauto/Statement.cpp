/*
 * Parses one command-line statement. A leading run of letters, digits and underscores is the
 * member name, and what follows decides the kind. "=" makes a Put whose single argument is the
 * rest, kept verbatim. Parentheses enclosing the rest make a Call whose inside splitArguments cuts
 * at unquoted commas. Nothing after the name leaves GetOrCall; anything else fails with the reason
 * in error.
 */
#include "zkauto/Statement.h"

namespace {

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Splits "a, \"b, c\", &" at the commas outside quotes; quotes may hold \" and \\.
bool splitArguments(std::string_view text, std::vector<Statement::Argument>& arguments,
                    std::string& error) {
    // Blank text between the parentheses, as in "Name()", gives a Call with no arguments.
    if (trimmed(text).empty())
        return true;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        Statement::Argument argument;
        if (i < text.size() && text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) {
                    error = "a quoted argument is not closed";
                    return false;
                }
                if (text[i] == '"')
                    break;
                // A backslash takes the next character literally. A backslash at the very end is
                // kept as-is, and the closing-quote check then fails.
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                argument.text += text[i];
            }
            ++i;
            const auto rest = text.find(',', i);
            if (!trimmed(text.substr(i, rest == std::string_view::npos ? rest : rest - i))
                     .empty()) {
                error = "text follows a quoted argument";
                return false;
            }
            // rest may be npos; the push below then happens, and the loop ends.
            i = rest;
        } else {
            const auto comma = text.find(',', i);
            const auto piece =
                trimmed(text.substr(i, comma == std::string_view::npos ? comma : comma - i));
            // Only a bare & marks an out argument, while a quoted "&" stays text. An empty piece,
            // as in "a,,b", becomes an empty text argument, giving three arguments.
            argument.out = piece == "&";
            if (!argument.out)
                argument.text = piece;
            i = comma;
        }
        arguments.push_back(std::move(argument));
        if (i == std::string_view::npos)
            return true;
        ++i;
    }
}

}  // namespace

std::optional<Statement> Statement::parse(std::string_view text, std::string& error) {
    std::size_t end = 0;
    while (end < text.size() && isNameChar(text[end]))
        ++end;
    Statement statement;
    statement.member = text.substr(0, end);
    if (statement.member.empty()) {
        error = "a statement begins with a member name";
        return std::nullopt;
    }
    const std::string_view rest = text.substr(end);
    if (rest.empty())
        return statement;
    if (rest.front() == '=') {
        statement.kind = Kind::Put;
        // The value is not trimmed, so "N= x" keeps its leading space.
        statement.arguments.push_back({std::string(rest.substr(1)), false});
        return statement;
    }
    // The closing parenthesis must be the last character. "Name (a)" fails because the rest starts
    // with a space.
    if (rest.front() == '(' && rest.back() == ')') {
        statement.kind = Kind::Call;
        if (!splitArguments(rest.substr(1, rest.size() - 2), statement.arguments, error))
            return std::nullopt;
        return statement;
    }
    error = "expected Name, Name=value or Name(arguments)";
    return std::nullopt;
}

#include "platform/json.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Builds the tree from nlohmann's parse events, which is where the number and
// special-float rules apply: key events never reach `string`, so keys stay as
// written.
class TreeBuilder {
public:
    TreeBuilder(Json& root, JsonOptions options) : _root(root), _options(options) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Json::number_integer_t value) { return put(value); }
    bool number_unsigned(Json::number_unsigned_t value) {
        if (value <= static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return put(static_cast<Json::number_integer_t>(value));
        return put(value);
    }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
    bool string(Json::string_t& value) {
        if (_options.specialFloats) {
            if (value == "NaN")
                return put(std::numeric_limits<double>::quiet_NaN());
            if (value == "Infinite")
                return put(std::numeric_limits<double>::infinity());
            if (value == "-Infinite")
                return put(-std::numeric_limits<double>::infinity());
        }
        return put(std::move(value));
    }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) {
        _open.emplace_back(slot() = Json::object(), nullptr);
        return true;
    }
    bool key(Json::string_t& name) {
        _open.back().member = &(*_open.back().value)[name];
        return true;
    }
    bool end_object() {
        _open.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        _open.emplace_back(slot() = Json::array(), nullptr);
        return true;
    }
    bool end_array() {
        _open.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& failure) {
        _errorPosition = position;
        _errorText = failure.what();
        return false;
    }

    std::size_t errorPosition() const { return _errorPosition; }
    const std::string& errorText() const { return _errorText; }

private:
    struct Open {
        Json* value;
        Json* member; // the slot of the member whose key came last (objects only)

        Open(Json& value, Json* member) : value(&value), member(member) {}
    };

    // Where the next value goes. A container holds the only pointers into the
    // tree, and nothing is added to a container while a later sibling is open.
    Json& slot() {
        if (_open.empty())
            return _root;
        Open& parent = _open.back();
        if (parent.value->is_array()) {
            parent.value->push_back(nullptr);
            return parent.value->back();
        }
        return *parent.member;
    }

    template <class V>
    bool put(V&& value) {
        slot() = std::forward<V>(value);
        return true;
    }

    Json& _root;
    JsonOptions _options;
    std::vector<Open> _open;
    std::size_t _errorPosition = 0;
    std::string _errorText;
};

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// nlohmann's texts read "[json.exception.parse_error.101] parse error at line
// 1, column 2: syntax error ..."; keep what comes after the place.
std::string describe(std::string_view text) {
    if (auto bracket = text.find("] "); bracket != std::string_view::npos)
        text.remove_prefix(bracket + 2);
    if (text.starts_with("parse error"))
        if (auto colon = text.find(": "); colon != std::string_view::npos)
            text.remove_prefix(colon + 2);
    return std::string(text);
}

} // namespace

Json parseJson(std::string_view text, JsonOptions options) {
    Json root;
    if (isBlank(text))
        return root;
    TreeBuilder builder(root, options);
    if (Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, false))
        return root;

    // The reported position counts the characters read, the offending one
    // included.
    std::size_t offending = builder.errorPosition() == 0 ? 0 : builder.errorPosition() - 1;
    if (offending > text.size())
        offending = text.size();
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offending; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = offending - lineStart + 1;
    std::string reason = describe(builder.errorText());
    std::string message = "Malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column) +
                          ": " + reason;
    try {
        raise<JsonError>(std::move(message));
    } catch (JsonError& failure) {
        failure.line = line;
        failure.column = column;
        failure.reason = std::move(reason);
        throw;
    }
}

} // namespace platform

#include "FormDefinition.h"

#include <cctype>

namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    FormObject ParseRoot()
    {
        std::string_view line;
        if (!nextLine(line) || !line.starts_with("object "))
            fail("object expected");
        FormObject root = parseObject(line);
        if (nextLine(line))
            fail("text after the last end");
        return root;
    }

private:
    [[noreturn]] void fail(std::string_view what) const
    {
        throw EReadError("form definition, line " + std::to_string(lineNo_) + ": " + String(what));
    }

    bool nextLine(std::string_view& line)
    {
        while (pos_ < text_.size()) {
            size_t end = text_.find('\n', pos_);
            if (end == std::string_view::npos)
                end = text_.size();
            line = trim(text_.substr(pos_, end - pos_));
            pos_ = end + 1;
            ++lineNo_;
            if (!line.empty() && !line.starts_with("//"))
                return true;
        }
        return false;
    }

    // "object Name: TClass"
    FormObject parseObject(std::string_view header)
    {
        FormObject object;
        std::string_view rest = trim(header.substr(7));
        size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            fail("object Name: TClass expected");
        object.Name = String(trim(rest.substr(0, colon)));
        object.ClassName = String(trim(rest.substr(colon + 1)));
        if (object.Name.empty() || object.ClassName.empty())
            fail("object Name: TClass expected");

        std::string_view line;
        while (nextLine(line)) {
            if (line == "end")
                return object;
            if (line.starts_with("object ")) {
                object.Children.push_back(parseObject(line));
                continue;
            }
            size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                fail("Property = value expected");
            FormProperty property{String(trim(line.substr(0, eq))), parseValue(trim(line.substr(eq + 1)))};
            if (property.Name.empty())
                fail("property name expected");
            object.Properties.push_back(std::move(property));
        }
        fail("end expected");
    }

    String parseValue(std::string_view v)
    {
        if (v.starts_with('\'')) {
            String out;
            for (size_t i = 1; i < v.size(); ++i) {
                if (v[i] != '\'') {
                    out += v[i];
                } else if (i + 1 < v.size() && v[i + 1] == '\'') {
                    out += '\'';
                    ++i;
                } else if (i + 1 == v.size()) {
                    return out;
                } else {
                    fail("text after a quoted string");
                }
            }
            fail("unterminated string");
        }
        if (v.starts_with('[')) {
            if (!v.ends_with(']'))
                fail("unterminated set");
            return String(trim(v.substr(1, v.size() - 2)));
        }
        if (v.empty())
            fail("value expected");
        return String(v);
    }

    std::string_view text_;
    size_t pos_ = 0;
    int lineNo_ = 0;
};

}  // namespace

FormObject ParseFormDefinition(std::string_view text)
{
    return Parser(text).ParseRoot();
}

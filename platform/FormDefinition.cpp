/*
 * Turns the text of a form definition into a tree of FormObject by recursive descent, one line at
 * a time. ParseRoot reads the first header and hands it to parseObject, which consumes lines up to
 * the matching end and calls itself for a nested header. Both draw on nextLine, which alone
 * advances the shared position and line count, so a header already read has to be passed on as an
 * argument. Malformed text leaves through fail, so no partial tree is returned.
 */
#include "FormDefinition.h"

#include <string>

#include "Trimmed.h"

namespace {

// Nesting deeper than this is no form: stop before the recursion does any harm.
constexpr int kMaxDepth = 64;

// The blanks around a line and its parts; lines end at LF alone, so CR is one of them.
constexpr std::string_view blanks = " \t\r\f\v";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) { return Trimmed(s, blanks); }

// A name: a letter or underscore, then letters, digits and underscores.
bool isIdentifier(std::string_view s)
{
    if (s.empty() || !isLetter(s.front()))
        return false;
    for (char c : s)
        if (!isLetter(c) && !isDigit(c))
            return false;
    return true;
}

// Names joined by dots: "Font.Height".
bool isDottedIdentifier(std::string_view s)
{
    // Each pass checks the part before the next dot, or all that is left when there is none.
    // "Font." leaves an empty part after its dot, which isIdentifier refuses.
    for (;;) {
        const size_t dot = s.find('.');
        if (!isIdentifier(s.substr(0, dot)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        s.remove_prefix(dot + 1);
    }
}

// An optional sign, then decimal digits.
bool isInteger(std::string_view s)
{
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    // A sign alone is no number. Only the form is checked here, not the range: the value stays
    // text.
    if (s.empty())
        return false;
    for (char c : s)
        if (!isDigit(c))
            return false;
    return true;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    FormObject ParseRoot()
    {
        std::string_view line;
        if (!nextLine(line) || !isObjectHeader(line))
            fail("object expected");
        FormObject root = parseObject(line, 1);
        if (nextLine(line))
            fail(line == "end" ? "end without its object" : "text after the last end");
        return root;
    }

private:
    [[noreturn]] void fail(std::string_view what) const
    {
        const int line = lineNo_ > 0 ? lineNo_ : 1;
        throw EReadError("form definition, line " + std::to_string(line) + ": " + String(what));
    }

    // The next line that is neither blank nor a comment, without its surrounding blanks.
    bool nextLine(std::string_view& line)
    {
        while (pos_ < text_.size()) {
            size_t end = text_.find('\n', pos_);
            if (end == std::string_view::npos)
                end = text_.size();
            line = trim(text_.substr(pos_, end - pos_));
            // After a last line without LF this is one past the size, which still ends the loop.
            pos_ = end + 1;
            ++lineNo_;
            if (!line.empty() && !line.starts_with("//"))
                return true;
        }
        return false;
    }

    static bool isObjectHeader(std::string_view line)
    {
        // The blank after the word keeps a property such as "objectCount = 1" from being taken for
        // a header.
        return line.size() > 6 && line.starts_with("object") && IsBlankOf(line[6], blanks);
    }

    // "object Name: TClass", then its properties and children up to its "end".
    FormObject parseObject(std::string_view header, int depth)
    {
        // The root has depth 1, so 64 levels pass and the 65th is refused.
        if (depth > kMaxDepth)
            fail("objects nested too deep");
        FormObject object;
        const std::string_view rest = trim(header.substr(6));
        const size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            fail("object Name: TClass expected");
        const std::string_view name = trim(rest.substr(0, colon));
        const std::string_view className = trim(rest.substr(colon + 1));
        if (!isIdentifier(name) || !isIdentifier(className))
            fail("object Name: TClass expected");
        object.Name = String(name);
        object.ClassName = String(className);

        std::string_view line;
        while (nextLine(line)) {
            if (line == "end")
                return object;
            if (isObjectHeader(line)) {
                object.Children.push_back(parseObject(line, depth + 1));
                continue;
            }
            // The first '=' splits the line, so a quoted value may contain more of them: Caption =
            // 'a=b'.
            const size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                fail("Property = value expected");
            const std::string_view propertyName = trim(line.substr(0, eq));
            if (!isDottedIdentifier(propertyName))
                fail("property name expected");
            object.Properties.push_back({String(propertyName), parseValue(trim(line.substr(eq + 1)))});
        }
        // The text ran out inside this object; the line reported is the last one read.
        fail("end expected for " + object.Name);
    }

    String parseValue(std::string_view v)
    {
        if (v.starts_with('\''))
            return parseString(v);
        if (v.starts_with('['))
            return parseSet(v);
        if (v.empty())
            fail("value expected");
        if (!isInteger(v) && !isDottedIdentifier(v))
            fail("a number, a name, a 'string' or a [set] expected");
        return String(v);
    }

    // 'text', where '' stands for one quote.
    String parseString(std::string_view v)
    {
        String out;
        // Starts past the opening quote. In 'a''b' the quote at index 2 has another after it, so
        // one is written and i skips the second; the quote at index 5 is the last character and
        // ends the string, giving a'b.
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

    // [name, name], returned as the names joined by ", "; [] is empty.
    String parseSet(std::string_view v)
    {
        const size_t close = v.find(']');
        if (close == std::string_view::npos)
            fail("unterminated set");
        if (close + 1 != v.size())
            fail("text after a set");
        // The length leaves out both brackets: "[a, b]" has close at 5 and keeps 4 characters,
        // "[]" keeps none and skips the loop.
        std::string_view inside = trim(v.substr(1, close - 1));
        String out;
        while (!inside.empty()) {
            const size_t comma = inside.find(',');
            const std::string_view element = trim(inside.substr(0, comma));
            if (!isIdentifier(element))
                fail("a name expected in the set");
            if (!out.empty())
                out += ", ";
            out += element;
            if (comma == std::string_view::npos)
                break;
            inside.remove_prefix(comma + 1);
            // Without this test "[a,]" would leave nothing after the comma, end the loop and pass
            // as "a".
            if (trim(inside).empty())
                fail("a name expected in the set");
        }
        return out;
    }

    // A view of the caller's text, which must outlive the parser; the tree holds its own String
    // copies.
    std::string_view text_;
    size_t pos_ = 0;
    int lineNo_ = 0;
};

}  // namespace

FormObject ParseFormDefinition(std::string_view text)
{
    return Parser(text).ParseRoot();
}

#include "FormReader.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "ClassRegistry.h"
#include "FormResources.h"
#include "TForm.h"
#include "components/FormValue.h"
#include "components/TControl.h"

namespace {

bool isIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

AnsiString trim(const AnsiString& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == AnsiString::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Reads an identifier at `pos`; empty when there is none.
AnsiString identifierAt(const AnsiString& text, std::size_t& pos)
{
    const std::size_t start = pos;
    if (pos < text.size() && isIdentifierStart(text[pos]))
        while (pos < text.size() && isIdentifierChar(text[pos]))
            ++pos;
    return text.substr(start, pos - start);
}

// 'text', with '' for a quote inside and #nn for a character by code, pieces run together.
AnsiString parseString(const AnsiString& text, std::size_t& pos)
{
    AnsiString result;
    while (pos < text.size() && (text[pos] == '\'' || text[pos] == '#')) {
        if (text[pos] == '#') {
            ++pos;
            const std::size_t start = pos;
            while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
                ++pos;
            if (pos == start || pos - start > 3 || std::stoi(text.substr(start, pos - start)) > 255)
                throw EReadError("malformed character code");
            result += static_cast<char>(std::stoi(text.substr(start, pos - start)));
            continue;
        }
        ++pos;
        for (;;) {
            if (pos >= text.size())
                throw EReadError("unterminated string");
            if (text[pos] == '\'') {
                if (pos + 1 < text.size() && text[pos + 1] == '\'') {
                    result += '\'';
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            result += text[pos++];
        }
    }
    return result;
}

FormValue parseValue(const AnsiString& text)
{
    FormValue value;
    std::size_t pos = 0;
    if (text.empty())
        throw EReadError("value expected");
    const char first = text[0];
    if (first == '-' || std::isdigit(static_cast<unsigned char>(first))) {
        pos = first == '-' ? 1 : 0;
        const std::size_t digits = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
            ++pos;
        if (pos == digits || pos - digits > 10)
            throw EReadError("malformed number");
        value.kind = FormValue::Kind::Integer;
        value.integer = std::stoll(text.substr(0, pos));
    } else if (first == '\'' || first == '#') {
        value.kind = FormValue::Kind::String;
        value.text = parseString(text, pos);
    } else if (first == '[') {
        value.kind = FormValue::Kind::Set;
        const std::size_t close = text.find(']');
        if (close == AnsiString::npos)
            throw EReadError("unterminated set");
        const AnsiString inner = text.substr(1, close - 1);
        std::size_t start = 0;
        while (!trim(inner).empty() && start <= inner.size()) {
            std::size_t comma = inner.find(',', start);
            if (comma == AnsiString::npos)
                comma = inner.size();
            const AnsiString item = trim(inner.substr(start, comma - start));
            std::size_t itemPos = 0;
            if (identifierAt(item, itemPos) != item || item.empty())
                throw EReadError("malformed set");
            value.items.push_back(item);
            start = comma + 1;
        }
        pos = close + 1;
    } else {
        value.kind = FormValue::Kind::Identifier;
        value.text = identifierAt(text, pos);
        if (value.text.empty())
            throw EReadError("value expected");
    }
    if (pos != text.size())
        throw EReadError("unexpected text after the value");
    return value;
}

class Reader {
public:
    Reader(TForm& form, const Published& published) : form_(form), published_(published) {}

    void read(const AnsiString& text)
    {
        std::size_t start = 0;
        int lineNumber = 0;
        int lastLine = 0; // the last line that holds text
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == AnsiString::npos)
                end = text.size();
            ++lineNumber;
            const AnsiString line = trim(text.substr(start, end - start));
            start = end + 1;
            if (line.empty())
                continue;
            lastLine = lineNumber;
            try {
                readLine(line);
            } catch (const EReadError& error) {
                fail(lineNumber, error.Message);
            }
        }
        // A description cut short is reported where its next line would have been.
        if (stack_.empty() && !finished_)
            fail(lastLine + 1, "'object' expected");
        if (!finished_)
            fail(lastLine + 1, "'end' expected");
    }

private:
    [[noreturn]] void fail(int lineNumber, const AnsiString& what) const
    {
        throw EReadError("Error reading " + published_.className + ", line " +
                         std::to_string(lineNumber) + ": " + what);
    }

    void readLine(const AnsiString& line)
    {
        if (finished_)
            throw EReadError("text after the form's last 'end'");
        if (line == "end") {
            if (stack_.empty())
                throw EReadError("'end' without 'object'");
            stack_.pop_back();
            finished_ = stack_.empty();
            if (finished_)
                checkFieldsBound();
            return;
        }
        if (line.starts_with("object ")) {
            readObject(line.substr(7));
            return;
        }
        if (stack_.empty())
            throw EReadError("'object' expected");
        const std::size_t equals = line.find('=');
        if (equals == AnsiString::npos)
            throw EReadError("'=' expected");
        const AnsiString name = trim(line.substr(0, equals));
        bool wellFormed = !name.empty() && isIdentifierStart(name[0]);
        for (const char c : name)
            wellFormed = wellFormed && (isIdentifierChar(c) || c == '.');
        if (!wellFormed)
            throw EReadError("malformed property name '" + name + "'");
        readProperty(*stack_.back(), name, parseValue(trim(line.substr(equals + 1))));
    }

    void readObject(const AnsiString& header)
    {
        std::size_t pos = 0;
        const AnsiString text = trim(header);
        const AnsiString name = identifierAt(text, pos);
        if (name.empty() || pos >= text.size() || text[pos] != ':')
            throw EReadError("'object Name: Class' expected");
        const AnsiString className = trim(text.substr(pos + 1));
        std::size_t classPos = 0;
        if (identifierAt(className, classPos) != className || className.empty())
            throw EReadError("'object Name: Class' expected");
        if (stack_.empty()) {
            if (className != published_.className)
                throw EReadError("the description is of class " + className + ", not " +
                                 published_.className);
            form_.Name = name;
            stack_.push_back(&form_);
            return;
        }
        // A second object of one name would leave the first unreachable through its field.
        if (name == form_.Name || std::any_of(form_.Components().begin(), form_.Components().end(),
                                              [&](TComponent* c) { return c->Name == name; }))
            throw EReadError("a component named " + name + " already exists");
        TComponent* component = createComponent(className, &form_);
        if (component == nullptr)
            throw EReadError("unknown class " + className);
        component->Name = name;
        bindField(name, className, component);
        if (auto* control = dynamic_cast<TControl*>(component)) {
            auto* parent = dynamic_cast<TControl*>(stack_.back());
            if (parent == nullptr)
                throw EReadError(name + " cannot lie on a component that is not a control");
            control->SetParent(parent);
        }
        stack_.push_back(component);
    }

    void bindField(const AnsiString& name, const AnsiString& className, TComponent* component)
    {
        for (const Published::Field& field : published_.fields) {
            if (field.name != name)
                continue;
            if (!field.assign(component))
                throw EReadError("field " + name + " cannot hold a " + className);
            bound_.push_back(name);
            return;
        }
        throw EReadError("unknown field " + name);
    }

    // The form class's fields carry no initializer of their own (the description fills them
    // before its constructor body runs), so one left unbound would hold garbage.
    void checkFieldsBound() const
    {
        for (const Published::Field& field : published_.fields)
            if (std::find(bound_.begin(), bound_.end(), field.name) == bound_.end())
                throw EReadError("no object for field " + field.name);
    }

    void readProperty(TComponent& component, const AnsiString& name, const FormValue& value)
    {
        if (name.starts_with("On")) {
            const AnsiString& handlerName = value.asIdentifier();
            for (const Published::Method& method : published_.methods) {
                if (method.name != handlerName)
                    continue;
                if (!component.bindEvent(name, method.handler))
                    throw EReadError("unknown event " + name + " of " + component.Name);
                return;
            }
            throw EReadError("unknown handler " + handlerName);
        }
        if (!component.readProperty(name, value))
            throw EReadError("unknown property " + name + " of " + component.Name);
    }

    TForm& form_;
    const Published& published_;
    std::vector<TComponent*> stack_;
    std::vector<AnsiString> bound_; // the fields given their object so far
    bool finished_ = false;
};

} // namespace

void readForm(TForm& form, const Published& published)
{
    const AnsiString* text = findFormResource(published.className);
    if (text == nullptr)
        throw EResNotFound("Resource " + published.className + " not found");
    readFormText(form, published, *text);
}

void readFormText(TForm& form, const Published& published, const AnsiString& text)
{
    Reader(form, published).read(text);
}

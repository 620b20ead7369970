// Text FBX: a small tokenizer and a recursive parser. Values follow a record's
// name until no comma continues them; braces open the children.

#include "FbxTestParsers.h"

#include <cctype>
#include <charconv>

namespace fbxtest {
namespace {

// Records nested deeper than this fail. The top level is depth 0, so depths 0 to 64 are accepted.
constexpr int kMaxDepth = 64;

// Thrown by both the tokenizer and the parser. It is caught only in parseAsciiFbx, which hands its
// text back as the error.
struct Failure {
    std::string text;
};

// A word directly followed by ':' is a Name, a word after '*' is a Count, and any other word is
// Bare. End is what the tokenizer returns once the text is used up, and again on every later call.
enum class Kind { Name, String, Bare, Count, Open, Close, Comma, End };

struct Token {
    Kind kind = Kind::End;
    std::string text;
    int line = 0;
};

// Letters, digits, signs, '.' and '|' all count, so "-1.5e+3" and names alike come out as one
// word; the parser later decides whether a word is a number.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+' ||
           c == '.' || c == '|';
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // Skips blanks and ';' comments first. The token's line is the line on which the token starts.
    // A '*' with no word after it gives a Count with empty text, which array() then rejects as a
    // bad count.
    Token next() {
        skipSpaceAndComments();
        Token token;
        token.line = line_;
        if (pos_ >= text_.size())
            return token;
        const char c = text_[pos_];
        if (c == '{' || c == '}' || c == ',') {
            ++pos_;
            token.kind = c == '{' ? Kind::Open : c == '}' ? Kind::Close : Kind::Comma;
            return token;
        }
        if (c == '"')
            return quoted(token);
        if (c == '*') {
            ++pos_;
            token.kind = Kind::Count;
            token.text = word();
            return token;
        }
        token.text = word();
        if (token.text.empty())
            throw Failure{"unexpected character on line " + std::to_string(line_)};
        // The colon must touch the word. In "Objects :" the word is Bare, and the ':' on its own
        // is not a word character, so the next call fails with "unexpected character".
        if (pos_ < text_.size() && text_[pos_] == ':') {
            ++pos_;
            token.kind = Kind::Name;
        } else {
            token.kind = Kind::Bare;
        }
        return token;
    }

private:
    // A comment stops before its newline, so the next turn of the loop still counts that line.
    void skipSpaceAndComments() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == ';') {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    std::string word() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && isWordChar(text_[pos_]))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // The failure names the line of the opening quote. Only &quot;, &cr; and &lf; are decoded; any
    // other '&' is kept as it stands. A raw newline before the closing quote fails.
    Token quoted(Token &token) {
        ++pos_;
        token.kind = Kind::String;
        while (true) {
            if (pos_ >= text_.size() || text_[pos_] == '\n')
                throw Failure{"unterminated string on line " + std::to_string(token.line)};
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return token;
            }
            if (c == '&') {
                const std::string_view rest = text_.substr(pos_);
                bool decoded = false;
                for (const auto &[entity, plain] :
                     {std::pair{"&quot;", '"'}, std::pair{"&cr;", '\r'}, std::pair{"&lf;", '\n'}}) {
                    if (rest.substr(0, std::char_traits<char>::length(entity)) == entity) {
                        token.text += plain;
                        pos_ += std::char_traits<char>::length(entity);
                        decoded = true;
                        break;
                    }
                }
                if (decoded)
                    continue;
            }
            token.text += c;
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    // Lines are counted from 1 for the messages.
    int line_ = 1;
};

bool isInteger(const std::string &text) {
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// std::from_chars takes a leading '-' but not '+', hence the skip. A value that does not fit int64
// gives result_out_of_range, and trailing characters leave ptr short; either way the result is
// nullopt.
std::optional<std::int64_t> toInteger(const std::string &text) {
    const char *begin = text.data() + (text[0] == '+' ? 1 : 0);
    std::int64_t value = 0;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// As in toInteger, a '+' is skipped for from_chars, and the whole word must be consumed: "1.5x"
// gives nullopt.
std::optional<double> toDouble(const std::string &text) {
    const char *begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

class Parser {
public:
    // Primes current_ with the first token. Every method reads current_ and advances past what it
    // consumes, so current_ is always the next unread token.
    explicit Parser(std::string_view text) : tokens_(text) { advance(); }

    // Reads top-level records until End. The version is then taken from any FBXVersion child with
    // exactly one integer value under an FBXHeaderExtension. A later match overwrites an earlier
    // one, and a version of 0 counts as missing.
    FbxFile parse() {
        FbxFile file;
        while (current_.kind != Kind::End)
            file.records.push_back(record(0));
        for (const fbx::Record &record : file.records) {
            if (record.name != "FBXHeaderExtension")
                continue;
            for (const fbx::Record &child : record.children)
                if (child.name == "FBXVersion" && child.values.size() == 1)
                    if (const auto *version = std::get_if<std::int64_t>(&child.values[0]))
                        file.version = static_cast<int>(*version);
        }
        // Every reader needs the version; without it this is no FBX text.
        if (file.version == 0)
            throw Failure{"no FBXHeaderExtension with an FBXVersion"};
        return file;
    }

private:
    [[noreturn]] void fail(const std::string &what) {
        throw Failure{what + " on line " + std::to_string(current_.line)};
    }

    void advance() { current_ = tokens_.next(); }

    // Returns the token it consumed so that callers can read its text.
    Token expect(Kind kind, const char *what) {
        if (current_.kind != kind)
            fail(std::string("expected ") + what);
        Token token = current_;
        advance();
        return token;
    }

    // Checks run in a fixed order: a quoted string stays text; an integer-shaped word becomes
    // int64 or fails on overflow, never falling back to double; then double; then a one-character
    // word becomes a Char. For example "12" gives 12, "1.5" gives 1.5, "T" gives a Char, and "abc"
    // fails.
    fbx::Value scalar(const Token &token) {
        if (token.kind == Kind::String)
            return token.text;
        if (isInteger(token.text)) {
            if (const auto value = toInteger(token.text))
                return *value;
            fail("integer out of range");
        }
        if (const auto value = toDouble(token.text))
            return *value;
        if (token.text.size() == 1)
            return fbx::Char{token.text[0]};
        fail("unreadable value '" + token.text + "'");
    }

    // Reads "{ a: v1,v2,... }" after "*N"; the number of items must equal N. If every item is an
    // integer, the result is an int64 vector, otherwise a double vector: "*3 { a: 1,2,3.5 }" gives
    // the doubles 1, 2 and 3.5. An empty array gives int64. The closing brace is left for the
    // caller.
    fbx::Value array(const std::string &countText) {
        const auto count = toInteger(countText);
        if (!count || *count < 0)
            fail("bad array count");
        expect(Kind::Open, "'{' after an array count");
        const Token a = expect(Kind::Name, "'a:'");
        if (a.text != "a")
            fail("expected 'a:'");
        std::vector<std::string> items;
        if (current_.kind == Kind::Bare) {
            items.push_back(current_.text);
            advance();
            while (current_.kind == Kind::Comma) {
                advance();
                items.push_back(expect(Kind::Bare, "an array item").text);
            }
        }
        if (items.size() != static_cast<std::size_t>(*count))
            fail("array count differs from its items");
        bool integers = true; // an empty array too
        for (const std::string &item : items)
            integers = integers && isInteger(item);
        if (integers) {
            std::vector<std::int64_t> values;
            for (const std::string &item : items) {
                const auto value = toInteger(item);
                if (!value)
                    fail("integer out of range");
                values.push_back(*value);
            }
            return values;
        }
        std::vector<double> values;
        for (const std::string &item : items) {
            const auto value = toDouble(item);
            if (!value)
                fail("unreadable array item '" + item + "'");
            values.push_back(*value);
        }
        return values;
    }

    // After the name comes either an array, or a comma-separated list of scalars optionally
    // followed by a braced block. Only the braced form sets block. Each nested record is read with
    // depth + 1.
    fbx::Record record(int depth) {
        if (depth > kMaxDepth)
            fail("records nested too deeply");
        fbx::Record record;
        record.name = expect(Kind::Name, "a record name").text;

        if (current_.kind == Kind::Count) {
            const std::string count = current_.text;
            advance();
            record.values.push_back(array(count));
            // The array's braces may also hold more records after the "a:" line; children() reads
            // them and consumes the '}'.
            children(record, depth); // up to the array's closing brace
            return record;
        }

        if (current_.kind == Kind::String || current_.kind == Kind::Bare) {
            record.values.push_back(scalar(current_));
            advance();
            while (current_.kind == Kind::Comma) {
                advance();
                if (current_.kind != Kind::String && current_.kind != Kind::Bare)
                    fail("expected a value after ','");
                record.values.push_back(scalar(current_));
                advance();
            }
        }
        if (current_.kind == Kind::Open) {
            advance();
            record.block = true;
            children(record, depth);
        }
        return record;
    }

    // Reads child records until the matching '}', then consumes it. Reaching End first fails,
    // naming the record whose brace is missing.
    void children(fbx::Record &record, int depth) {
        while (current_.kind != Kind::Close) {
            if (current_.kind == Kind::End)
                fail("missing '}' of '" + record.name + "'");
            record.children.push_back(this->record(depth + 1));
        }
        advance();
    }

    Tokenizer tokens_;
    Token current_;
};

} // namespace

// The error is written only when parsing fails, and in that case the result is nullopt.
std::optional<FbxFile> parseAsciiFbx(std::string_view bytes, std::string &error) {
    try {
        return Parser(bytes).parse();
    } catch (const Failure &failure) {
        error = failure.text;
        return std::nullopt;
    }
}

} // namespace fbxtest

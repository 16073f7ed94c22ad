#include "assignment_api/AnswerParts.h"

#include <algorithm>
#include <cctype>

namespace assignment {
namespace {

/// Elements at this level and deeper are cut out as parts.
constexpr std::size_t kPartLevel = 4;

constexpr std::size_t kNone = std::string_view::npos;

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// Whether an XML declaration leaves the text in UTF-8: no encoding named, or UTF-8 named.
bool declaresUtf8(std::string_view declaration) {
    const auto name = declaration.find("encoding");
    if (name == kNone) {
        return true;
    }
    const auto quote = declaration.find_first_of("\"'", name);
    if (quote == kNone) {
        return false;
    }
    const auto close = declaration.find(declaration[quote], quote + 1);
    if (close == kNone) {
        return false;
    }
    std::string value(declaration.substr(quote + 1, close - quote - 1));
    std::ranges::transform(value, value.begin(), [](unsigned char c) { return std::tolower(c); });
    return value == "utf-8";
}

/// One pass over the markup. Every method returns false where the text leaves the cut's
/// grammar; the whole answer is read as one tree then.
class Cutter {
public:
    /// Builds the outline when `visit` is empty, else hands it the parts.
    Cutter(std::string_view text, const PartVisitor* visit)
        : text_(text)
        , visit_(visit) {}

    std::optional<std::string> run() {
        if (text_.find('\0') != kNone) {
            return std::nullopt;
        }
        std::size_t at = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        while ((at = text_.find('<', at)) != kNone) {
            if (!markup(at)) {
                return std::nullopt;
            }
        }
        if (!open_.empty() || depth_ != 0) {
            return std::nullopt;
        }
        if (visit_ == nullptr) {
            outline_.append(text_.substr(copied_));
        }
        return std::move(outline_);
    }

private:
    /// Reads the markup that starts at `at` and moves `at` past it.
    bool markup(std::size_t& at) {
        const std::string_view rest = text_.substr(at);
        if (rest.starts_with("<!--")) {
            return skipPast(at, at + 4, "-->");
        }
        if (rest.starts_with("<![CDATA[")) {
            return depth_ > 0 && skipPast(at, at + 9, "]]>");
        }
        if (rest.starts_with("<?")) {
            const std::size_t start = at;
            if (!skipPast(at, at + 2, "?>")) {
                return false;
            }
            const std::string_view instruction = text_.substr(start + 2, at - start - 4);
            const bool isDeclaration = instruction.starts_with("xml") &&
                                       (instruction.size() == 3 || isXmlSpace(instruction[3]));
            return !isDeclaration || declaresUtf8(instruction);
        }
        if (rest.starts_with("<!")) {
            return false; // a document type declaration: its entities are the tree's business
        }
        if (rest.starts_with("</")) {
            return endTag(at);
        }
        return startTag(at);
    }

    bool skipPast(std::size_t& at, std::size_t from, std::string_view terminator) {
        const auto found = text_.find(terminator, from);
        if (found == kNone) {
            return false;
        }
        at = found + terminator.size();
        return true;
    }

    std::string_view nameAt(std::size_t start) const {
        const auto end = text_.find_first_of(" \t\r\n/>", start);
        return text_.substr(start, (end == kNone ? text_.size() : end) - start);
    }

    bool startTag(std::size_t& at) {
        const std::size_t start = at;
        const std::string_view name = nameAt(start + 1);
        if (name.empty()) {
            return false;
        }
        // Attribute values may hold '>' and '/': step over them whole.
        std::size_t i = start + 1 + name.size();
        char previous = '\0';
        for (; i < text_.size() && text_[i] != '>'; ++i) {
            if (text_[i] == '"' || text_[i] == '\'') {
                const auto close = text_.find(text_[i], i + 1);
                if (close == kNone) {
                    return false;
                }
                i = close;
            }
            previous = text_[i];
        }
        if (i == text_.size()) {
            return false;
        }
        at = i + 1;
        const bool empty = previous == '/';
        if (depth_ == kPartLevel - 2) {
            ++holders_;
        }
        if (depth_ == kPartLevel - 1) {
            if (holders_ == 0) {
                return false;
            }
            partBegin_ = start;
        }
        if (empty) {
            return depth_ != kPartLevel - 1 || finishPart(at);
        }
        ++depth_;
        if (depth_ < kPartLevel) {
            open_.push_back(name);
        }
        return true;
    }

    bool endTag(std::size_t& at) {
        const std::string_view name = nameAt(at + 2);
        const auto close = text_.find('>', at + 2 + name.size());
        if (close == kNone || depth_ == 0) {
            return false;
        }
        at = close + 1;
        if (depth_ < kPartLevel) {
            if (open_.empty() || open_.back() != name) {
                return false;
            }
            open_.pop_back();
        }
        --depth_;
        return depth_ != kPartLevel - 1 || finishPart(at);
    }

    bool finishPart(std::size_t end) {
        if (visit_ != nullptr) {
            (*visit_)(text_.substr(partBegin_, end - partBegin_), holders_ - 1);
        } else {
            outline_.append(text_.substr(copied_, partBegin_ - copied_));
        }
        copied_ = end;
        return true;
    }

    std::string_view text_;
    const PartVisitor* visit_;
    std::string outline_;
    std::vector<std::string_view> open_; ///< names of the open elements above the parts
    std::size_t depth_ = 0;              ///< open elements, parts included
    std::size_t holders_ = 0;            ///< third-level elements met so far
    std::size_t partBegin_ = 0;
    std::size_t copied_ = 0; ///< how much of the text the outline has taken
};

} // namespace

std::optional<std::string> answerOutline(std::string_view text) {
    return Cutter(text, nullptr).run();
}

void visitAnswerParts(std::string_view text, const PartVisitor& visit) {
    Cutter(text, &visit).run();
}

} // namespace assignment

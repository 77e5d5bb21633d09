/*
 * Parses JSON by recursive descent over one string view with a single cursor, at_. Read_Value
 * picks a reader by the first character, and objects and arrays call it again for their contents,
 * one depth higher. On success a reader leaves at_ just past what it consumed. A failure comes
 * back as nothing and is passed up to the caller; at_ is not put back, so one JsonReader serves
 * one document.
 */
#include "core/json/json_reader.h"

#include <cctype>
#include <string>

namespace qm::json {
namespace {

// Bounds the recursion, and with it the stack use. The outermost value has depth 0, so a value
// inside 64 containers is still read and one inside 65 is refused.
constexpr int kMaxDepth = 64;

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<DumpNode> Read_Document() {
    std::optional<DumpNode> value = Read_Value(0);
    Skip_Blanks();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void Skip_Blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  bool Take(char c) {
    Skip_Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Does not look at what follows the word: "truex" gives true here, and the leftover "x" then
  // fails in the caller, which expects a comma, a closing bracket or the end.
  bool Take_Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<DumpNode> Read_Value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    Skip_Blanks();
    if (at_ == text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '{') return Read_Object(depth);
    if (c == '[') return Read_Array(depth);
    if (c == '"') {
      std::optional<std::string> text = Read_String();
      if (!text) return std::nullopt;
      return DumpNode::Text(std::move(*text));
    }
    if (Take_Word("true")) return DumpNode::Bool(true);
    if (Take_Word("false")) return DumpNode::Bool(false);
    // Whatever matched nothing above ends here, so "null" or a stray "]" is refused for having no
    // digit.
    return Read_Number();
  }

  std::optional<DumpNode> Read_Object(int depth) {
    ++at_;
    DumpNode object = DumpNode::Object();
    // The empty object is settled first because the loop demands a member each time round; a comma
    // before the closing brace therefore fails in Read_String.
    if (Take('}')) return object;
    do {
      Skip_Blanks();
      std::optional<std::string> key = Read_String();
      if (!key || !Take(':')) return std::nullopt;
      std::optional<DumpNode> value = Read_Value(depth + 1);
      if (!value) return std::nullopt;
      object.Add(std::move(*key), std::move(*value));
    } while (Take(','));
    if (!Take('}')) return std::nullopt;
    return object;
  }

  std::optional<DumpNode> Read_Array(int depth) {
    ++at_;
    DumpNode array = DumpNode::Array();
    if (Take(']')) return array;
    do {
      std::optional<DumpNode> item = Read_Value(depth + 1);
      if (!item) return std::nullopt;
      array.Push(std::move(*item));
    } while (Take(','));
    if (!Take(']')) return std::nullopt;
    return array;
  }

  // False when not a single digit was there, which is how "-", "1." and "1e" get refused.
  bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    return at_ > start;
  }

  std::optional<DumpNode> Read_Number() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    // A leading zero stands alone: "012" is read as 0, and the "1" left at the cursor makes the
    // caller fail.
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!Digits()) {
      return std::nullopt;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digits()) return std::nullopt;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digits()) return std::nullopt;
    }
    // The digits are kept as written and not converted, so a long or large number neither
    // overflows nor loses precision here.
    return DumpNode::Number_Text(std::string(text_.substr(start, at_ - start)));
  }

  std::optional<unsigned> Read_Hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                    : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
  }

  static void Append_Code_Point(unsigned code, std::string& out) {
    if (code <= 0xFF) {
      out += static_cast<char>(code);
    } else if (code <= 0x7FF) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Expects the cursor on the opening quote and skips no blanks itself, so callers do that first.
  // Raw bytes from 0x80 up are copied unchanged.
  std::optional<std::string> Read_String() {
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    ++at_;
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      // The cast matters where char is signed: without it, bytes from 0x80 up would be negative
      // and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ == text_.size()) return std::nullopt;
      const char escape = text_[at_++];
      switch (escape) {
        case '"': case '\\': case '/': out += escape; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          const std::optional<unsigned> code = Read_Hex4();
          if (!code) return std::nullopt;
          Append_Code_Point(*code, out);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // Only a view: the caller's text must stay alive while the reader works.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<DumpNode> Parse_Json(std::string_view text) { return JsonReader(text).Read_Document(); }

}  // namespace qm::json

#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/number_text.h"

namespace qm::json {

// `text` (UTF-8) as a JSON string with its quotes. The result is plain ASCII: quote,
// backslash and control characters are escaped, every other character outside ASCII is
// written as \uXXXX (a surrogate pair above U+FFFF), and a byte that starts no well-formed
// UTF-8 sequence becomes U+FFFD, so the output is valid JSON whatever `text` holds.
std::string Quoted(std::string_view text);

// Writes one JSON document value by value: objects and arrays are opened and closed
// around their contents, and inside an object every value follows its Key(). Indented:
// each member and item on a line of its own, two blanks deeper; Line: all on one line
// without blanks between tokens. An empty object or array is written as {} or [].
class Writer {
 public:
  enum class Layout { Indented, Line };
  explicit Writer(Layout layout = Layout::Indented) : layout_(layout) {}

  Writer& Begin_Object();
  Writer& End_Object();
  Writer& Begin_Array();
  Writer& End_Array();
  Writer& Key(std::string_view key);

  Writer& String(std::string_view text);
  Writer& Bool(bool value);
  Writer& Null();
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Writer& Number(T value) {
    return Number_Text(text::Whole_Text(value));
  }
  // A number already in JSON form (for example a float's shortest decimal text).
  Writer& Number_Text(std::string_view text);

  // Key and value in one call.
  template <typename T>
  Writer& Member(std::string_view key, const T& value) {
    Key(key);
    return Value(value);
  }

  // The document, every container closed; Finish() adds a line end.
  const std::string& Document() const;
  std::string Finish() const { return Document() + "\n"; }

 private:
  struct Level {
    bool object;
    std::size_t count;
  };

  Writer& Value(std::string_view text) { return String(text); }
  Writer& Value(const std::string& text) { return String(text); }
  Writer& Value(const char* text) { return String(text); }
  Writer& Value(bool value) { return Bool(value); }
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Writer& Value(T value) {
    return Number(value);
  }

  // The line break and indentation before an array item or an object member.
  void Start_Entry();
  void Before_Value();
  Writer& Open(bool object, char bracket);
  Writer& Close(char bracket);

  Layout layout_;
  std::vector<Level> levels_;
  std::string out_;
  bool after_key_ = false;
};

}  // namespace qm::json

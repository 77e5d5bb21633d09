/*
 * Builds a JSON document by appending to one string. A stack of open containers, each with its
 * entry count, decides where commas, line breaks and indentation go. A value method calls
 * Before_Value first, while Key writes the separator itself and sets after_key_ so that the value
 * after it adds none. Text and keys pass through Quoted, which decodes UTF-8 and writes ASCII.
 */
#include "core/json/json_writer.h"

#include <cassert>
#include <cstdint>
#include <optional>

namespace qm::json {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point of the well-formed UTF-8 sequence at text[at] and its length, or
// nothing (overlong forms, surrogates and values above U+10FFFF are malformed).
std::optional<std::pair<char32_t, std::size_t>> Decode_At(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t code = 0;
  // Bytes 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 and up would pass U+10FFFF, so
  // they are no lead bytes; nor is a lone continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // Catches overlong forms the lead byte lets through: E0 80 80 decodes to 0, below the 0x800 that
  // needs three bytes.
  const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return std::pair{code, length};
}

void Append_Escape(char32_t unit, std::string& out) {
  out += "\\u" + text::Hex_Text(unit, 4, text::HexLetters::Lower);
}

void Append_Code_Point(char32_t code, std::string& out) {
  if (code < 0x10000) {
    Append_Escape(code, out);
    return;
  }
  // For U+1F600 this leaves 0xF600, whose upper ten bits give d83d and lower ten de00.
  code -= 0x10000;
  Append_Escape(0xD800 + (code >> 10), out);
  Append_Escape(0xDC00 + (code & 0x3FF), out);
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const auto decoded = Decode_At(text, at);
      Append_Code_Point(decoded ? decoded->first : kReplacement, out);
      // After a malformed sequence only one byte is skipped, so a good character right behind it
      // survives: E2 82 41 gives two replacements and then "A".
      at += decoded ? decoded->second : 1;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      Append_Escape(byte, out);
    } else {
      out += c;
    }
    ++at;
  }
  return out + "\"";
}

void Writer::Start_Entry() {
  if (levels_.back().count++ > 0) out_ += ',';
  if (layout_ == Layout::Line) return;
  out_ += '\n';
  out_.append(2 * levels_.size(), ' ');
}

// Separators are due only for array items: a member's value had its own from Key(), and the
// outermost value needs none.
void Writer::Before_Value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  assert(!levels_.back().object && "a value inside an object needs its Key()");
  Start_Entry();
}

Writer& Writer::Key(std::string_view key) {
  assert(!levels_.empty() && levels_.back().object && !after_key_);
  Start_Entry();
  out_ += Quoted(key);
  out_ += layout_ == Layout::Line ? ":" : ": ";
  after_key_ = true;
  return *this;
}

Writer& Writer::Open(bool object, char bracket) {
  Before_Value();
  out_ += bracket;
  // Pushed after Before_Value(), so the container counts as an entry of its parent, not of itself.
  levels_.push_back({object, 0});
  return *this;
}

Writer& Writer::Close(char bracket) {
  assert(!levels_.empty() && !after_key_);
  const bool had_contents = levels_.back().count > 0;
  // Popped before indenting, so the closing bracket lines up with the line that opened the
  // container.
  levels_.pop_back();
  if (had_contents && layout_ == Layout::Indented) {
    out_ += '\n';
    out_.append(2 * levels_.size(), ' ');
  }
  out_ += bracket;
  return *this;
}

Writer& Writer::Begin_Object() { return Open(true, '{'); }
Writer& Writer::End_Object() { return Close('}'); }
Writer& Writer::Begin_Array() { return Open(false, '['); }
Writer& Writer::End_Array() { return Close(']'); }

Writer& Writer::String(std::string_view text) {
  Before_Value();
  out_ += Quoted(text);
  return *this;
}

// The text goes out unquoted and unchecked, so it must already be a valid JSON token.
Writer& Writer::Number_Text(std::string_view text) {
  Before_Value();
  out_ += text;
  return *this;
}

Writer& Writer::Bool(bool value) { return Number_Text(value ? "true" : "false"); }
Writer& Writer::Null() { return Number_Text("null"); }

// The reference is to the writer's own buffer, so it must not outlive the writer.
const std::string& Writer::Document() const {
  assert(levels_.empty() && !after_key_);
  return out_;
}

}  // namespace qm::json

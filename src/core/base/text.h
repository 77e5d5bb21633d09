#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one reading of the texts that the project files and the windows' cells hold:
// every reader of a file, every check of a window and the image compiler take a
// cell's text apart with these functions, so that what a check accepts is what the
// compiler encodes.
namespace qm::text {

// The text without the blanks (spaces and control characters) at both ends. Inline:
// every check of a cell begins with it.
inline std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Whether the NUL-terminated `text` (a name or value where it lies in a parsed document)
// is exactly `wanted`; stops at the first difference.
inline bool Same_Text(const char* text, std::string_view wanted) {
  for (const char c : wanted) {
    if (*text++ != c) return false;
  }
  return *text == '\0';
}

// Whether two texts are the same letters: every letter that Unicode folds (not only
// ASCII: "Città" and "CITTÀ", "Straße" and "STRAßE") compared without regard to its
// case, everything else exactly. Texts are UTF-8; bytes that are not are compared as
// they are.
bool Equal_Ignoring_Case(std::string_view a, std::string_view b);

// The order of two texts by the same folded letters: below 0 when `a` comes first, 0 when
// they are the same letters, above 0 when `b` comes first.
int Compare_Ignoring_Case(std::string_view a, std::string_view b);

// The case folding of one code point (simple folding: one code point to one).
char32_t Fold_Case(char32_t code_point);

// The next code point of UTF-8 `text` from `pos`, `pos` moved past it. A byte that starts
// no well-formed sequence (cut short, overlong, an encoded surrogate, beyond U+10FFFF) is
// given alone, as kRawByte plus its value, and `pos` moves past that byte only.
inline constexpr char32_t kRawByte = 0x110000;
char32_t Next_Code_Point(std::string_view text, std::size_t& pos);

// Whether an XML 1.0 document can hold the code point: tab, line feed, carriage return
// and U+0020 to U+10FFFF, less the surrogates, U+FFFE and U+FFFF. DEL and the C1
// controls are held (XML 1.0 allows them).
bool Xml_Can_Hold(char32_t code_point);

// Small optionals are built where they are used: returned from a function that is not
// inlined, GCC builds one in memory a part at a time and loads it back whole, and the load
// waits for the stores (a stall of a dozen cycles or more on every call of a hot check).
// The functions below that return one are inline over a plain result.

// The first character of UTF-8 `text` that a project file cannot hold: a code point
// that XML 1.0 cannot hold, or a byte that starts no well-formed sequence (as
// Next_Code_Point gives it); nothing when every character can be held.
inline constexpr char32_t kEveryCharacterHeld = 0xFFFFFFFF;
char32_t First_Unheld_Code(std::string_view text);  // kEveryCharacterHeld for nothing
inline std::optional<char32_t> First_Unheld_Character(std::string_view text) {
  const char32_t unheld = First_Unheld_Code(text);
  if (unheld == kEveryCharacterHeld) return std::nullopt;
  return unheld;
}

// A character as First_Unheld_Character gives it, named for a message: "U+0007",
// "U+FFFE", or "0xED" for a byte alone.
std::string Character_Name(char32_t character);

// How a text is matched against the items of a list.
enum class Letters { Exact, IgnoringCase };
bool Same_Item(std::string_view item, std::string_view text, Letters letters);

// A whole number as typed: an optional "+" or "-" and decimal digits, any number of
// them, nothing else (no blanks, no other notation).
struct WholeNumber {
  bool negative = false;  // below 0 ("-0" is not)
  // The number modulo 2^64, a negative one in two's complement.
  std::uint64_t low_bits = 0;
  // Whether the number lies within the signed 64-bit range.
  bool fits_64_bits = true;

  // The low `width` bits (1 to 64) of the number: what a field of that width keeps.
  std::uint64_t Low_Bits(int width) const;
  // The number itself; nothing beyond the signed 64-bit range.
  std::optional<std::int64_t> Value() const {
    if (!fits_64_bits) return std::nullopt;
    return static_cast<std::int64_t>(low_bits);
  }
};

// Nothing when the text is not a whole number.
std::optional<WholeNumber> Read_Whole_Number(std::string_view text);

// The number itself; nothing for any other text and for a number beyond 64 bits.
inline std::optional<std::int64_t> Whole_Number(std::string_view text) {
  const std::optional<WholeNumber> number = Read_Whole_Number(text);
  if (!number) return std::nullopt;
  return number->Value();
}

// Whether the text is a whole number from `low` to `high`.
bool Whole_Number_Between(std::string_view text, std::int64_t low, std::int64_t high);

// The low `width` bits of the whole number, whatever its width; `fallback` when the
// text is not a whole number.
std::uint64_t Low_Bits_Or(std::string_view text, int width, std::uint64_t fallback);

// A decimal number: an optional sign, decimal digits with at most one separator,
// "." or "," (at least one digit), then an optional exponent ("e" or "E", an optional
// sign, digits); no blanks. Its value is the nearest single-precision number.
struct DecimalNumber {
  enum class Reading { Number, NotANumber, OutOfRange };
  // OutOfRange: the form is right but single precision cannot hold it (beyond its
  // largest value, or so small that a number other than 0 would become 0).
  Reading reading = Reading::NotANumber;
  float value = 0;

  bool Is_Number() const { return reading == Reading::Number; }
};

DecimalNumber Read_Decimal_Number(std::string_view text);

// The value of a decimal number; `fallback` when the text is not one that fits.
float Decimal_Number_Or(std::string_view text, float fallback);

// `text` safe to show on a terminal: every control character (C0, DEL and, in UTF-8, C1) is
// written as "\x1B" (hex of its code), so that a text taken from a file can neither move the
// cursor nor send escape sequences. Line ends are kept when `keep_line_ends` is true.
std::string Printable(std::string_view text, bool keep_line_ends = false);
// The same, appended to `shown`.
void Append_Printable(std::string& shown, std::string_view text, bool keep_line_ends = false);

}  // namespace qm::text

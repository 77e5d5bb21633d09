#include "core/base/text.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace qm::text {
namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }
bool Is_Sign(char c) { return c == '+' || c == '-'; }

// Skips the digits from `pos`; returns how many there were.
std::size_t Skip_Digits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && Is_Digit(text[pos])) ++pos;
  return pos - start;
}

// Whether the text has the form of a decimal number (see DecimalNumber).
bool Has_Decimal_Form(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && Is_Sign(text[pos])) ++pos;
  std::size_t digits = Skip_Digits(text, pos);
  if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
    ++pos;
    digits += Skip_Digits(text, pos);
  }
  if (digits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && Is_Sign(text[pos])) ++pos;
    if (Skip_Digits(text, pos) == 0) return false;
  }
  return pos == text.size();
}

}  // namespace

bool Same_Item(std::string_view item, std::string_view text, Letters letters) {
  return letters == Letters::Exact ? item == text : Equal_Ignoring_Case(item, text);
}

std::uint64_t WholeNumber::Low_Bits(int width) const {
  if (width >= 64) return low_bits;
  return low_bits & ((std::uint64_t{1} << width) - 1);
}

std::optional<WholeNumber> Read_Whole_Number(std::string_view text) {
  WholeNumber number;
  bool minus = false;
  if (!text.empty() && Is_Sign(text.front())) {
    minus = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude modulo 2^64, and whether it stays within what int64 can hold.
  constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;
  // Up to 18 digits the magnitude stays below 10^18 < 2^63: the common short number
  // needs no watch on the range.
  constexpr std::size_t kDigitsThatFit = 18;
  std::uint64_t magnitude = 0;
  bool small = true;
  bool zero = true;
  if (text.size() <= kDigitsThatFit) {
    for (const char c : text) {
      if (!Is_Digit(c)) return std::nullopt;
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    }
    zero = magnitude == 0;
  } else {
    for (const char c : text) {
      if (!Is_Digit(c)) return std::nullopt;
      const auto digit = static_cast<std::uint64_t>(c - '0');
      zero = zero && digit == 0;
      small = small && magnitude <= (kMaxMagnitude - digit) / 10;
      magnitude = magnitude * 10 + digit;  // wraps modulo 2^64, which is what the low bits keep
    }
  }
  number.negative = minus && !zero;  // "-0" is 0
  number.fits_64_bits = small && (number.negative || magnitude < kMaxMagnitude);
  number.low_bits = number.negative ? ~magnitude + 1 : magnitude;
  return number;
}

bool Whole_Number_Between(std::string_view text, std::int64_t low, std::int64_t high) {
  const std::optional<std::int64_t> number = Whole_Number(text);
  return number && *number >= low && *number <= high;
}

std::uint64_t Low_Bits_Or(std::string_view text, int width, std::uint64_t fallback) {
  const std::optional<WholeNumber> number = Read_Whole_Number(text);
  return number ? number->Low_Bits(width) : fallback;
}

DecimalNumber Read_Decimal_Number(std::string_view text) {
  DecimalNumber number;
  if (!Has_Decimal_Form(text)) return number;
  // from_chars takes neither a "+" nor a ",".
  if (text.front() == '+') text.remove_prefix(1);
  std::string normal(text);
  for (char& c : normal) {
    if (c == ',') c = '.';
  }
  const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), number.value);
  if (error == std::errc::result_out_of_range) {
    number.reading = DecimalNumber::Reading::OutOfRange;
  } else if (error == std::errc() && end == normal.data() + normal.size()) {
    number.reading = DecimalNumber::Reading::Number;
  }
  return number;
}

float Decimal_Number_Or(std::string_view text, float fallback) {
  const DecimalNumber number = Read_Decimal_Number(text);
  return number.Is_Number() ? number.value : fallback;
}

namespace {

// How many bytes from `at` on are printable ASCII (0x20 to 0x7E), looked at eight at a time.
std::size_t Printable_Ascii_Run(std::string_view text, std::size_t at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;
  const std::size_t start = at;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    const std::uint64_t below_space = (word - kOnes * 0x20) & ~word;
    const std::uint64_t del = word ^ (kOnes * 0x7F);
    const std::uint64_t is_del = (del - kOnes) & ~del;
    if (((word | below_space | is_del) & kHighBits) != 0) break;
  }
  return at - start;
}

}  // namespace

void Append_Printable(std::string& shown, std::string_view text, bool keep_line_ends) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto escape = [&shown](unsigned code) {
    const char escaped[] = {'\\', 'x', kHex[code >> 4], kHex[code & 0xF]};
    shown.append(escaped, sizeof escaped);
  };
  // Runs of bytes shown as they are go over whole; only the control characters are written out.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    i += Printable_Ascii_Run(text, i);
    if (i >= text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    const bool control = (byte < 0x20 && !(keep_line_ends && byte == '\n')) || byte == 0x7F;
    if (!c1 && !control) continue;
    shown.append(text.data() + run, i - run);
    escape(c1 ? static_cast<unsigned char>(text[++i]) : byte);
    run = i + 1;
  }
  shown.append(text.data() + run, text.size() - run);
}

std::string Printable(std::string_view text, bool keep_line_ends) {
  std::string shown;
  shown.reserve(text.size());
  Append_Printable(shown, text, keep_line_ends);
  return shown;
}

bool Xml_Can_Hold(char32_t code_point) {
  if (code_point < 0x20) return code_point == '\t' || code_point == '\n' || code_point == '\r';
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
  return code_point != 0xFFFE && code_point != 0xFFFF && code_point <= 0x10FFFF;
}

namespace {

// Whether a word of eight bytes holds a byte below 0x20 or from 0x80 on.
bool Holds_Control_Or_Non_Ascii(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;
  return ((((word - kOnes * 0x20) & ~word) | word) & kHighBits) != 0;
}

// How many bytes from the start are surely ASCII from 0x20 on (DEL too): every byte when
// all are, else at least those before the first word of eight that holds another. A
// short text is looked at in one or two overlapping loads rather than byte by byte: the
// cells of a project are mostly a few letters or digits.
std::size_t Plain_Ascii_Prefix(std::string_view text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  if (size < 4) {
    std::size_t at = 0;
    while (at < size && static_cast<unsigned char>(bytes[at]) >= 0x20 && static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
    }
    return at;
  }
  std::uint64_t word = 0;
  if (size < 8) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, bytes, sizeof first);
    std::memcpy(&last, bytes + size - sizeof last, sizeof last);
    word = std::uint64_t{first} << 32 | last;
    return Holds_Control_Or_Non_Ascii(word) ? 0 : size;
  }
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::memcpy(&word, bytes + at, sizeof word);
    if (Holds_Control_Or_Non_Ascii(word)) return at;
  }
  if (at == size) return size;
  std::memcpy(&word, bytes + size - sizeof word, sizeof word);  // the last eight, overlapping
  return Holds_Control_Or_Non_Ascii(word) ? at : size;
}

}  // namespace

char32_t First_Unheld_Code(std::string_view text) {
  // Printable ASCII, nearly every byte of a project, needs no decoding: the text is
  // passed over in words of eight bytes while it lasts, the rest a byte at a time.
  std::size_t pos = Plain_Ascii_Prefix(text);
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x20 && byte < 0x80) {
      ++pos;
      continue;
    }
    const char32_t character = Next_Code_Point(text, pos);
    if (!Xml_Can_Hold(character)) return character;
  }
  return kEveryCharacterHeld;
}

std::string Character_Name(char32_t character) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const bool raw_byte = character >= kRawByte;
  const char32_t value = raw_byte ? character - kRawByte : character;
  std::string digits;
  for (char32_t rest = value; rest != 0 || digits.size() < (raw_byte ? 2u : 4u); rest >>= 4) {
    digits.insert(digits.begin(), kHex[rest & 0xF]);
  }
  return (raw_byte ? "0x" : "U+") + digits;
}

}  // namespace qm::text

/*
 * Checks text for valid UTF-8 and turns other bytes into it: damaged UTF-8, text with characters
 * XML cannot hold, UTF-16 and Windows-1252. Checking and repairing share one scan, which skips
 * ASCII in blocks and measures each remaining sequence strictly. The converters work out code
 * points and pass them to one encoder. Input that cannot be decoded becomes U+FFFD instead of an
 * error, so no converter reports failure. Nothing is kept between calls, and Decode_Language_Bytes
 * picks the converter from the byte-order mark and the validity check.
 */
#include "core/i18n/text_encoding.h"

#include <cstdint>
#include <cstring>

#include "core/base/text.h"

namespace qm {
namespace {

// Itself encoded by the three-byte branch of Append_Utf8, as EF BF BD, so one replaced byte makes
// the output two bytes longer.
constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is no surrogate and does not check it: a surrogate
// would come out as three bytes that Utf8_Sequence_Length refuses. Callers replace such values
// first.
void Append_Utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // The lead byte takes the top four bits and each following byte six more. For 0x20AC that is
    // 2, 0x02 and 0x2C, which gives E2 82 AC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0.
size_t Utf8_Sequence_Length(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  // Read before any length check, so `bytes` must not be empty; both callers leave their loop at
  // the end of the text before calling.
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  std::uint8_t low = 0x80;  // bounds of the second byte, which rule out overlong
  std::uint8_t high = 0xBF;  // forms, surrogates and code points above U+10FFFF
  // C0 and C1 are left out because they could only encode values below 0x80, which have a one-byte
  // form. A continuation byte (80 to BF) in lead position also falls through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F BF would spell 0x7FF, which fits in two bytes, so the second byte starts at A0.
    if (lead == 0xE0) low = 0xA0;
    // ED A0 80 would spell 0xD800, the first surrogate, so the second byte ends at 9F.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 8F BF BF would spell 0xFFFF, which fits in three bytes.
    if (lead == 0xF0) low = 0x90;
    // F4 90 80 80 would spell 0x110000, one past the last code point.
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before byte(1) is read; a sequence cut off by the end of the text counts as
  // malformed.
  if (bytes.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  // Only the second byte has narrowed bounds; the later ones may be any continuation byte.
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// Unicode code points of the bytes 0x80 to 0x9F in Windows-1252.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// How many bytes at the start of `bytes` are ASCII, looked at eight at a time.
size_t Ascii_Prefix_Length(std::string_view bytes) {
  // The top bit of each of the eight bytes. A byte is ASCII exactly when that bit is clear, and
  // the test gives the same answer in either byte order.
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    // Copied rather than read through a cast pointer, since the text may start at an address not
    // aligned for a 64-bit read.
    std::memcpy(&word, bytes.data() + at, sizeof word);
    // Tells only that one of the eight bytes is not ASCII; the byte loop below finds which. With
    // the first such byte at 10, the block at 0 passes, the block at 8 stops here, and the loop
    // steps from 8 to 10. That loop also handles a tail shorter than eight bytes.
    if ((word & kHighBits) != 0) break;
  }
  while (at < bytes.size() && static_cast<std::uint8_t>(bytes[at]) < 0x80) ++at;
  return at;
}

}  // namespace

// Empty text is valid. Each round removes an ASCII run and then one longer sequence, so the loop
// moves on or returns false.
bool Is_Valid_Utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    bytes.remove_prefix(Ascii_Prefix_Length(bytes));
    // Text ending in ASCII is used up here, and Utf8_Sequence_Length may not be given an empty
    // view.
    if (bytes.empty()) break;
    const size_t length = Utf8_Sequence_Length(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

// Puts one U+FFFD in place of each byte that starts no well-formed sequence, then tries again at
// the next byte. E2 82 41 therefore becomes two replacements followed by "A": E2 lacks its third
// byte, and 82 cannot lead.
std::string Repair_Utf8(std::string_view bytes) {
  // One pass: well-formed runs are copied whole, so text that needs no repair is
  // copied once.
  std::string out;
  // Exact for text without damage; replacements can make the result longer, and the string then
  // grows.
  out.reserve(bytes.size());
  size_t run_start = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    at += Ascii_Prefix_Length(bytes.substr(at));
    if (at == bytes.size()) break;
    const size_t length = Utf8_Sequence_Length(bytes.substr(at));
    if (length != 0) {
      at += length;
      continue;
    }
    // Copies the good bytes gathered since the last replacement; the run is empty when two bad
    // bytes stand side by side.
    out.append(bytes.substr(run_start, at - run_start));
    Append_Utf8(out, kReplacement);
    // Steps over the bad byte before the new run starts, so that byte is never copied.
    run_start = ++at;
  }
  // The run still open at the end of the text. After a bad last byte run_start equals the size,
  // for which substr gives an empty view.
  out.append(bytes.substr(run_start));
  return out;
}

std::string Repair_For_Xml(std::string_view bytes) {
  // Text that needs no change is returned as a plain copy, without being taken apart.
  if (!text::First_Unheld_Character(bytes)) return std::string(bytes);
  std::string out;
  // Room for one single-byte character to grow into the three-byte replacement.
  out.reserve(bytes.size() + 2);
  // There is no step in the loop header: Next_Code_Point moves `at` past the character it reads,
  // and the difference from `start` is that character's length in bytes.
  for (size_t at = 0; at < bytes.size();) {
    const size_t start = at;
    const char32_t character = text::Next_Code_Point(bytes, at);
    if (text::Xml_Can_Hold(character)) {
      // Copies the original bytes instead of encoding the character again.
      out.append(bytes.substr(start, at - start));
    } else {
      Append_Utf8(out, kReplacement);
    }
  }
  return out;
}

// A byte-order mark has to be removed by the caller, as Decode_Language_Bytes does; left in, it
// would be converted like any other character.
std::string Utf16_To_Utf8(std::string_view bytes, bool big_endian) {
  // Rounds down, so an odd last byte is in no unit and is dealt with after the loop: 5 bytes give
  // 2 units and one byte over.
  const size_t units = bytes.size() / 2;
  const auto unit = [&](size_t i) -> char16_t {
    const auto first = static_cast<std::uint8_t>(bytes[2 * i]);
    const auto second = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
    return static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  };
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < units; ++i) {
    const char16_t code = unit(i);
    // The bound on i + 1 is tested before that unit is read, so a high surrogate at the very end
    // falls to the next branch.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      Append_Utf8(out, 0x10000 + ((static_cast<char32_t>(code) - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      // The low half is already used; without this step it would be read again as a lone
      // surrogate.
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      // Covers a high surrogate with no low one after it and a low one standing alone. Only this
      // unit is replaced; the next is read in its own right.
      Append_Utf8(out, kReplacement);
    } else {
      Append_Utf8(out, code);
    }
  }
  if (bytes.size() % 2 != 0) Append_Utf8(out, kReplacement);
  return out;
}

// No input is refused, since every byte value has a code point. That makes it the last resort of
// Decode_Language_Bytes, for bytes with no mark that are not valid UTF-8.
std::string Windows1252_To_Utf8(std::string_view bytes) {
  std::string out;
  // Bytes from A0 up take two bytes each; some entries of the table take three, such as 0x20AC for
  // byte 80, so the string may still grow.
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x80 && byte <= 0x9F) {
      // Five entries, among them 0x0081, map to the byte's own value, so the lookup yields a code
      // point for all 32 bytes.
      Append_Utf8(out, kWindows1252High[byte - 0x80]);
    } else {
      // Outside 80 to 9F the byte value is the code point: E9 is U+00E9 and is written as C3 A9.
      Append_Utf8(out, byte);
    }
  }
  return out;
}

}  // namespace qm

#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// The UI string table, read by index everywhere. Its first Lang_Str_Count entries
// are the converter family's shared table; the texts this configurator added live
// past them, up to Table_Size (see added_texts.cpp for who owns which indices).
// Entries are replaced in place; the table never grows or shrinks.
class UiStrings {
 public:
  static constexpr int Lang_Str_Count = 2800;
  static constexpr int Table_Size = 4000;

  // The text at `index`; " " for an index outside the table or without a text set. The
  // reference stays good while other entries are set.
  const std::string& Text(int index) const {
    const std::uint16_t slot = In_Range(index) ? slots_[static_cast<size_t>(index)] : 0;
    return slot == 0 ? Blank() : texts_[slot - 1U];
  }
  const std::string& operator[](int index) const { return Text(index); }

  void Set(int index, std::string text) {
    if (!In_Range(index)) return;
    std::uint16_t& slot = slots_[static_cast<size_t>(index)];
    if (slot != 0) {
      texts_[slot - 1U] = std::move(text);
      return;
    }
    texts_.push_back(std::move(text));
    slot = static_cast<std::uint16_t>(texts_.size());
  }

  static bool In_Range(int index) { return index >= 0 && index < Table_Size; }

 private:
  static const std::string& Blank() {
    static const std::string kBlank = " ";
    return kBlank;
  }

  // Most of the table is blank: each index holds the place of its text in `texts_` plus one,
  // 0 while it has none. A deque keeps every text where it is as others are added.
  std::vector<std::uint16_t> slots_ = std::vector<std::uint16_t>(Table_Size, 0);
  std::deque<std::string> texts_;
};

// Replaces each "%d" of `text`, from the left, with the next of `numbers` in decimal;
// a "%d" without a number left stays as it is. Texts come from language files, which
// are outside input, so they are never handed to printf-style formatting.
std::string Fill_Numbers(const std::string& text, std::initializer_list<long long> numbers);
// The same added to the end of `out`.
void Append_Filled_Numbers(std::string& out, std::string_view text, std::initializer_list<long long> numbers);

// `text` with each "%s" replaced by the next of `texts`, in order; a text put in is
// never searched again.
std::string Fill_Texts(const std::string& text, std::initializer_list<std::string_view> texts);
// The same added to the end of `out`.
void Append_Filled_Texts(std::string& out, std::string_view text, std::initializer_list<std::string_view> texts);

}  // namespace qm

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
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

  UiStrings() : texts_(Table_Size, " ") {}

  // The text at `index`; " " for an index outside the table.
  const std::string& Text(int index) const {
    static const std::string kBlank = " ";
    return In_Range(index) ? texts_[static_cast<size_t>(index)] : kBlank;
  }
  const std::string& operator[](int index) const { return Text(index); }

  void Set(int index, std::string text) {
    if (In_Range(index)) texts_[static_cast<size_t>(index)] = std::move(text);
  }

  static bool In_Range(int index) { return index >= 0 && index < Table_Size; }

 private:
  std::vector<std::string> texts_;
};

// Replaces each "%d" of `text`, from the left, with the next of `numbers` in decimal;
// a "%d" without a number left stays as it is. Texts come from language files, which
// are outside input, so they are never handed to printf-style formatting.
std::string Fill_Numbers(const std::string& text, std::initializer_list<long long> numbers);

// `text` with each "%s" replaced by the next of `texts`, in order; a text put in is
// never searched again.
std::string Fill_Texts(const std::string& text, std::initializer_list<std::string_view> texts);

}  // namespace qm

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/xml_document.h"

namespace qm::image::test {

// A project file held in memory, parsed by the XML layer like a file would be.
inline std::unique_ptr<pugi::xml_document> Document(std::string_view xml_text) {
  Result<pugi::xml_document> loaded = xml::Load_Buffer(xml_text);
  EXPECT_TRUE(loaded.ok()) << loaded.message();
  return std::make_unique<pugi::xml_document>(loaded ? std::move(*loaded) : pugi::xml_document());
}

// A communication parameter file with the given elements (name, text) under Par_Gen.
inline std::string Par_Gen_Xml(const std::vector<std::pair<std::string, std::string>>& elements) {
  std::string xml = "<Par_Gen>";
  for (const auto& [name, text] : elements) xml += "<" + name + ">" + text + "</" + name + ">";
  return xml + "</Par_Gen><!--SW_VERSION = 1.105-->";
}

// The file the Set Communication window writes when every field keeps its default.
inline std::string Window_Default_Par_Gen_Xml() {
  return Par_Gen_Xml({{"MTCPs_IP1", "192"},       {"MTCPs_IP2", "168"},       {"MTCPs_IP3", "0"},
                      {"MTCPs_IP4", "10"},        {"MTCPs_SUB1", "255"},      {"MTCPs_SUB2", "255"},
                      {"MTCPs_SUB3", "255"},      {"MTCPs_SUB4", "0"},        {"MTCPs_EN_GAT", "0"},
                      {"MTCPs_GAT1", "192"},      {"MTCPs_GAT2", "168"},      {"MTCPs_GAT3", "0"},
                      {"MTCPs_GAT4", "1"},        {"SERIAL_SERIAL", "0"},     {"SERIAL_BAUDRATE", "7"},
                      {"SERIAL_PARITY", "0"},     {"SERIAL_ID_BOARD", "1"},   {"DALI_CONSOLE_PORT", "10001"},
                      {"DALI_DISABLE_SCAN", "0"}, {"DALI_ENABLE_DALI_2", "0"}});
}

// A DALI-2 file with the given rows (each a run of attributes) in its two sections.
inline std::string Dali2_Xml(const std::vector<std::string>& function_rows, const std::vector<std::string>& rule_rows) {
  std::string xml = "<DALI2_Access><DALI2_Functions_Rules>";
  for (const std::string& row : function_rows) xml += "<row " + row + "/>";
  xml += "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>";
  for (const std::string& row : rule_rows) xml += "<row " + row + "/>";
  return xml + "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.105-->";
}

inline std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count) {
  const auto part = bytes.subspan(offset, count);
  return {part.begin(), part.end()};
}

}  // namespace qm::image::test

/*
 * Three generators build XML text in memory, and a fixture object writes each text to the path
 * that Project_Files_In gives for its folder. Benchmarks reach the fixture through Project(): the
 * first call creates the folder and files, and later calls return the same object. Callers get
 * only const access to the paths, so the benchmarks of one process share the same inputs. The
 * folder goes when the static object is destroyed at normal program exit.
 */
#pragma once

// A full project for the benchmarks (64 devices, 250 function rules, 256 rules, every
// communication value), written once into a temporary folder for the whole run.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/image/compile.h"

namespace qm::bench {

namespace fs = std::filesystem;

inline std::string Par_Gen_Text() {
  const std::pair<const char*, const char*> values[] = {
      {"MTCPs_IP1", "192"},       {"MTCPs_IP2", "168"},       {"MTCPs_IP3", "0"},
      {"MTCPs_IP4", "10"},        {"MTCPs_SUB1", "255"},      {"MTCPs_SUB2", "255"},
      {"MTCPs_SUB3", "255"},      {"MTCPs_SUB4", "0"},        {"MTCPs_EN_GAT", "1"},
      {"MTCPs_GAT1", "192"},      {"MTCPs_GAT2", "168"},      {"MTCPs_GAT3", "0"},
      {"MTCPs_GAT4", "1"},        {"SERIAL_SERIAL", "1"},     {"SERIAL_BAUDRATE", "5"},
      {"SERIAL_PARITY", "2"},     {"SERIAL_ID_BOARD", "17"},  {"DALI_CONSOLE_PORT", "10001"},
      {"DALI_DISABLE_SCAN", "1"}, {"DALI_ENABLE_DALI_2", "1"}};
  std::string xml = "<Par_Gen>";
  // Names and texts go in unescaped, so an entry must not contain markup characters such as & or
  // <.
  for (const auto& [name, text] : values) xml += std::string("<") + name + ">" + text + "</" + name + ">";
  // The version comment follows the closing root tag, so it is a sibling of the root element, and
  // a parser that drops comments loses it.
  return xml + "</Par_Gen><!--SW_VERSION = 1.105-->";
}

inline std::string Device_File_Text() {
  std::string xml = "<DALI_Access>";
  for (int i = 0; i < 64; ++i) {
    const std::string name = "DALI_ID_DEVICE_" + std::to_string(i);
    // Odd device numbers get 1 in the MIN_MAN_VALUE element below and even ones 0, so both values
    // occur.
    xml += "<" + name + ">1</" + name + ">";
    xml += "<" + name + "_MIN_MAN_VALUE>" + (i % 2 ? "1" : "0") + "</" + name + "_MIN_MAN_VALUE>";
    xml += "<" + name + "_RECALL_LEVEL>Recall Min-Max Level for Switch</" + name + "_RECALL_LEVEL>";
  }
  return xml + "</DALI_Access><!--SW_VERSION = 1.105-->";
}

inline std::string Dali2_File_Text() {
  std::string xml = "<DALI2_Access><DALI2_Functions_Rules>";
  for (int k = 1; k <= 250; ++k) {
    xml +=
        "<row Function=\"Dim Up\" Condition=\"AND Logic with Value\" Value=\"Still Occupied\" Channel=\"DALI Group " +
        std::to_string(k % 16 + 1) + "\" Val=\"" + std::to_string(k % 256) + "\" Next_Function=\"" +
        std::to_string((k + 1) % 251) + "\" Mnemonic=\"Function rule " + std::to_string(k) + "\"/>";
  }
  xml += "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>";
  for (int r = 0; r < 256; ++r) {
    // Channel and instance repeat together every 64 rows: rows 0, 64, 128 and 192 all have channel
    // 0, instance 0. Function numbers start at 1 and wrap after 250, so row 250 refers to function
    // 1 again.
    xml += "<row Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Push Button\" ChannelNumber=\"" + std::to_string(r % 64) +
           "\" Instance=\"" + std::to_string(r % 32) +
           "\" Command=\"3\" TimeSend=\"100\" TimeOut=\"5000\" Function=\"" + std::to_string(r % 250 + 1) +
           " - Function rule\" Position=\"" + std::to_string(r * 5) + "\" NumBytes=\"2\" Mnemonic=\"Input rule " +
           std::to_string(r) + "\"/>";
  }
  return xml + "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.105-->";
}

class FullProject {
 public:
  // The process id in the folder name keeps benchmark programs running at the same time apart.
  FullProject() : dir_(fs::temp_directory_path() / ("qm_bench_project_" + std::to_string(::getpid()))) {
    // The folders must exist before the writes below, because an ofstream creates a file but not
    // its directory.
    fs::create_directories(dir_ / "bin");
    files_ = qm::image::Project_Files_In(dir_);
    // Each stream is a temporary, so its file is flushed and closed at the end of the statement,
    // before a benchmark can read it.
    std::ofstream(files_.ParGenFile) << Par_Gen_Text();
    std::ofstream(files_.DaliAccessFile) << Device_File_Text();
    std::ofstream(files_.Dali2AccessFile) << Dali2_File_Text();
  }
  ~FullProject() {
    std::error_code ec;
    // The error_code overload reports a failed removal without a filesystem exception, which would
    // end the program if it left a destructor.
    fs::remove_all(dir_, ec);
  }
  const qm::image::ProjectFiles& Files() const { return files_; }

 private:
  fs::path dir_;
  qm::image::ProjectFiles files_;
};

inline const FullProject& Project() {
  static const FullProject project;
  return project;
}

}  // namespace qm::bench

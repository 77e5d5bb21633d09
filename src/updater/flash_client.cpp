#include "updater/flash_client.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace qm::updater {
namespace {

std::string Target_Name(flash::Target target) { return target == flash::Target::Main ? "main" : "ESP32"; }

std::string Hex(std::uint32_t value) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + text;
}

bool Read_Whole_File(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

FlashClient::FlashClient(flash::UdpSocket& socket, const sockaddr_in& device, RetryRules rules)
    : socket_(socket), device_(device), rules_(rules) {}

Outcome FlashClient::Exchange(flash::Packet request, flash::Packet& reply) {
  request.sequence = next_sequence_++;
  const std::vector<std::uint8_t> bytes = flash::Encode(request);
  const std::uint8_t reply_type = request.type | flash::kReplyBit;
  for (int attempt = 0; attempt < rules_.max_tries; ++attempt) {
    if (!socket_.Send_To(device_, bytes)) continue;
    // Replies to earlier sends of this request or to older requests are skipped.
    while (auto datagram = socket_.Receive(rules_.reply_timeout_ms)) {
      if (datagram->from.sin_addr.s_addr != device_.sin_addr.s_addr || datagram->from.sin_port != device_.sin_port) {
        continue;
      }
      std::optional<flash::Packet> decoded = flash::Decode(datagram->bytes);
      if (!decoded || decoded->type != reply_type || decoded->sequence != request.sequence) continue;
      reply = std::move(*decoded);
      if (reply.status != flash::Result::Done) {
        return {Outcome::Kind::Refused, "the device refused the request at " + Hex(request.address) + " of the " +
                                            Target_Name(request.target) + " flash"};
      }
      return {};
    }
  }
  return {Outcome::Kind::NoAnswer, "the device does not answer"};
}

Outcome FlashClient::Write(flash::Target target, std::uint32_t address, std::span<const std::uint8_t> bytes) {
  for (std::size_t offset = 0; offset < bytes.size(); offset += flash::kMaxChunk) {
    const std::size_t size = std::min<std::size_t>(flash::kMaxChunk, bytes.size() - offset);
    flash::Packet request;
    request.type = static_cast<std::uint8_t>(flash::Type::Write);
    request.target = target;
    request.address = address + static_cast<std::uint32_t>(offset);
    request.length = static_cast<std::uint16_t>(size);
    request.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                        bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
    flash::Packet reply;
    if (Outcome outcome = Exchange(std::move(request), reply); !outcome.ok()) return outcome;
  }
  return {};
}

Outcome FlashClient::Read(flash::Target target, std::uint32_t address, std::size_t size,
                          std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  while (bytes.size() < size) {
    flash::Packet request;
    request.type = static_cast<std::uint8_t>(flash::Type::Read);
    request.target = target;
    request.address = address + static_cast<std::uint32_t>(bytes.size());
    request.length = static_cast<std::uint16_t>(std::min<std::size_t>(flash::kMaxChunk, size - bytes.size()));
    flash::Packet reply;
    if (Outcome outcome = Exchange(request, reply); !outcome.ok()) return outcome;
    if (reply.data.size() != request.length) return {Outcome::Kind::Refused, "the device sent a short read"};
    bytes.insert(bytes.end(), reply.data.begin(), reply.data.end());
  }
  return {};
}

Outcome FlashClient::Go_To_Application(flash::Target target) {
  flash::Packet request;
  request.type = static_cast<std::uint8_t>(flash::Type::GoToApplication);
  request.target = target;
  flash::Packet reply;
  return Exchange(request, reply);
}

Outcome Run_Operation(FlashClient& client, const FlashOperation& operation, const Progress& progress) {
  std::vector<std::uint8_t> bytes;
  if (!Read_Whole_File(operation.file, bytes)) {
    return {Outcome::Kind::FileUnreadable, "cannot read " + operation.file.string()};
  }
  // Chunk by chunk, so that the progress follows the transfer.
  const std::size_t step = 64 * static_cast<std::size_t>(flash::kMaxChunk);
  for (std::size_t offset = 0; offset < bytes.size(); offset += step) {
    const std::size_t size = std::min(step, bytes.size() - offset);
    const Outcome written = client.Write(operation.target, operation.start_address + static_cast<std::uint32_t>(offset),
                                         std::span(bytes).subspan(offset, size));
    if (!written.ok()) return written;
    progress(offset + size, bytes.size(), false);
  }
  if (operation.read_back) {
    std::vector<std::uint8_t> flash_bytes;
    if (Outcome read = client.Read(operation.target, operation.start_address, bytes.size(), flash_bytes); !read.ok()) {
      return read;
    }
    const auto mismatch = std::mismatch(bytes.begin(), bytes.end(), flash_bytes.begin());
    if (mismatch.first != bytes.end()) {
      const auto at = operation.start_address + static_cast<std::uint32_t>(mismatch.first - bytes.begin());
      return {Outcome::Kind::Mismatch, "read-back differs at " + Hex(at) + " of the " + Target_Name(operation.target) +
                                           " flash (" + operation.file.string() + ")"};
    }
    progress(bytes.size(), bytes.size(), true);
  }
  if (operation.go_to_application_after) return client.Go_To_Application(operation.target);
  return {};
}

}  // namespace qm::updater

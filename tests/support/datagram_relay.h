#pragma once

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "flash/udp_link.h"

namespace qm::test {

// What the relay does to the datagrams it passes on, each way alike.
struct RelayFaults {
  int loss_percent = 0;
  int duplicate_percent = 0;
  int reorder_percent = 0;  // held back and sent after the next datagram
  unsigned seed = 1;
};

// A stand-in for a bad network between an updater and a device: listens on `front`, passes
// every datagram from elsewhere on to `device` and every datagram from `device` back to the
// last sender, losing, doubling and reordering them as `faults` says. Runs on its own thread.
class DatagramRelay {
 public:
  DatagramRelay(const sockaddr_in& front, const sockaddr_in& device, RelayFaults faults)
      : device_(device), faults_(faults), random_(faults.seed) {
    opened_ = socket_.Open(front).ok();
    if (opened_) thread_ = std::thread([this] { Run(); });
  }
  ~DatagramRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  DatagramRelay(const DatagramRelay&) = delete;
  DatagramRelay& operator=(const DatagramRelay&) = delete;

  bool Opened() const { return opened_; }

 private:
  struct Held {
    std::vector<std::uint8_t> bytes;
    sockaddr_in to{};
  };

  bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }

  void Pass(std::vector<std::uint8_t> bytes, const sockaddr_in& to) {
    if (Chance(faults_.loss_percent)) return;
    if (!held_.bytes.empty()) {
      Send(bytes, to);
      Send(held_.bytes, held_.to);
      held_.bytes.clear();
      return;
    }
    if (Chance(faults_.reorder_percent)) {
      held_ = {std::move(bytes), to};
      return;
    }
    Send(bytes, to);
  }

  void Send(const std::vector<std::uint8_t>& bytes, const sockaddr_in& to) {
    socket_.Send_To(to, bytes);
    if (Chance(faults_.duplicate_percent)) socket_.Send_To(to, bytes);
  }

  void Run() {
    while (!stop_) {
      auto datagram = socket_.Receive(5);
      if (!datagram) {
        // Nothing came after a held datagram: it goes now, late.
        if (!held_.bytes.empty()) Send(held_.bytes, held_.to);
        held_.bytes.clear();
        continue;
      }
      if (flash::Same_Endpoint(datagram->from, device_)) {
        Pass(std::move(datagram->bytes), client_);
      } else {
        client_ = datagram->from;
        Pass(std::move(datagram->bytes), device_);
      }
    }
  }

  flash::UdpSocket socket_;
  sockaddr_in device_;
  sockaddr_in client_{};
  RelayFaults faults_;
  std::mt19937 random_;
  Held held_;
  bool opened_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace qm::test

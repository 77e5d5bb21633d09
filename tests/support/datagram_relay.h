#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <random>
#include <set>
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
  std::chrono::milliseconds delay{0};  // how much later each datagram is passed on
};

// A stand-in for a bad network between an updater and a device: listens on `front`, passes
// every datagram from elsewhere on to `device` and every datagram from `device` back to the
// last sender, losing, doubling, reordering and delaying them as `faults` says, and counts
// what the sender sent. Runs on its own thread.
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
  // The datagrams that came from the sender, and how many of them differed.
  int Sent() const { return sent_; }
  int Sent_Different() const { return sent_different_; }

 private:
  using Clock = flash::UdpSocket::Clock;
  struct Held {
    std::vector<std::uint8_t> bytes;
    sockaddr_in to{};
  };
  struct Delayed {
    Held datagram;
    Clock::time_point due;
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
    const int copies = Chance(faults_.duplicate_percent) ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
      if (faults_.delay == std::chrono::milliseconds(0)) {
        socket_.Send_To(to, bytes);
      } else {
        delayed_.push_back({{bytes, to}, Clock::now() + faults_.delay});
      }
    }
  }

  // Passes on the delayed datagrams that are due; the time the next one is, at most 5 ms on.
  Clock::time_point Send_Due() {
    const Clock::time_point now = Clock::now();
    while (!delayed_.empty() && delayed_.front().due <= now) {
      socket_.Send_To(delayed_.front().datagram.to, delayed_.front().datagram.bytes);
      delayed_.pop_front();
    }
    const Clock::time_point idle = now + std::chrono::milliseconds(5);
    return delayed_.empty() ? idle : std::min(idle, delayed_.front().due);
  }

  void Count_Sent(const std::vector<std::uint8_t>& bytes) {
    ++sent_;
    if (different_.insert(bytes).second) ++sent_different_;
  }

  void Run() {
    while (!stop_) {
      auto datagram = socket_.Receive_Until(Send_Due());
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
        Count_Sent(datagram->bytes);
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
  std::deque<Delayed> delayed_;  // in the order they are due, the delay being the same for all
  std::set<std::vector<std::uint8_t>> different_;
  std::atomic<int> sent_{0};
  std::atomic<int> sent_different_{0};
  bool opened_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace qm::test

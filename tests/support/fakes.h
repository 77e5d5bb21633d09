#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/browser.h"
#include "core/platform/clock.h"
#include "core/platform/http_client.h"
#include "core/platform/icmp_echo.h"
#include "core/platform/process_launcher.h"

namespace qm::test {

class RecordingBrowser final : public Browser {
 public:
  void Open_Url(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

// Answers with the body set by the test, or fails when none is set; `available` false stands
// for a program without a web client.
class FakeHttpClient final : public HttpClient {
 public:
  std::optional<std::string> Get(const std::string& url) override {
    requests.push_back(url);
    return body;
  }
  bool Available() override { return available; }
  std::optional<std::string> body;
  bool available = true;
  std::vector<std::string> requests;
};

// Time moves only when the code under test sleeps or the test advances it.
class FakeClock final : public Clock {
 public:
  std::int64_t Now_Us() override { return now_us; }
  void Sleep_Us(std::int64_t duration_us) override { now_us += duration_us; }
  std::int64_t now_us = 0;
};

// Answers each request through `answer` (by default none is answered); waiting for a reply
// moves the fake clock, up to the moment the answer is due.
class FakeEchoClient final : public EchoClient {
 public:
  struct Answer {
    EchoResult::Kind kind = EchoResult::Kind::Timeout;  // Reply: after `after_ms`; Error: Send fails
    int after_ms = 1;
    int bytes = 9;
    std::string reason;  // of an error
  };
  static Answer Reply_After(int ms) { return {EchoResult::Kind::Reply, ms, 9, {}}; }
  static Answer No_Reply() { return {}; }
  static Answer Error(std::string reason = {}) { return {EchoResult::Kind::Error, 0, 0, std::move(reason)}; }

  explicit FakeEchoClient(FakeClock& clock) : clock_(clock) {}

  Status Send(const std::string& host, const std::string& data) override {
    hosts.push_back(host);
    payloads.push_back(data);
    current_ = answer ? answer(host) : No_Reply();
    sent_at_us_ = clock_.now_us;
    if (current_.kind == EchoResult::Kind::Error) return Status::Failed(current_.reason);
    return Status::Ok();
  }
  EchoResult Wait_Reply(int wait_ms) override {
    const std::int64_t until_us = clock_.now_us + std::int64_t{wait_ms} * 1000;
    if (current_.kind == EchoResult::Kind::Reply) {
      const std::int64_t due_us = sent_at_us_ + std::int64_t{current_.after_ms} * 1000;
      if (due_us <= until_us) {
        clock_.now_us = std::max(clock_.now_us, due_us);
        return {EchoResult::Kind::Reply, current_.bytes, {}};
      }
    }
    clock_.now_us = until_us;
    return {EchoResult::Kind::Timeout, 0, {}};
  }

  std::function<Answer(const std::string& host)> answer;
  std::vector<std::string> hosts;
  std::vector<std::string> payloads;

 private:
  FakeClock& clock_;
  Answer current_;
  std::int64_t sent_at_us_ = 0;
};

// Records starts; the program "runs" until the test says it ended. `while_running` is called
// at every look at a running program, for the test to act during the run.
class FakeProcessLauncher final : public ProcessLauncher {
 public:
  Status Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
    started.push_back(program);
    started_arguments.push_back(arguments);
    return can_start ? Status::Ok() : Status::Failed("Exec format error");
  }
  bool Is_Running() override {
    if (running && while_running) while_running();
    return running;
  }
  std::optional<int> Exit_Code() override { return running ? std::nullopt : exit_code; }
  bool can_start = true;
  bool running = false;
  std::optional<int> exit_code = 0;
  std::function<void()> while_running;
  std::vector<std::filesystem::path> started;
  std::vector<std::vector<std::string>> started_arguments;
};

}  // namespace qm::test

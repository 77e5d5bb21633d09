#pragma once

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

// Answers with the body set by the test, or fails when none is set.
class FakeHttpClient final : public HttpClient {
 public:
  std::optional<std::string> Get(const std::string& url) override {
    requests.push_back(url);
    return body;
  }
  std::optional<std::string> body;
  std::vector<std::string> requests;
};

// Time moves only when the code under test sleeps or the test advances it.
class FakeClock final : public Clock {
 public:
  std::int64_t Now_Us() override { return now_us; }
  void Sleep_Us(std::int64_t duration_us) override { now_us += duration_us; }
  std::int64_t now_us = 0;
};

// Answers each attempt through `answer`; by default every attempt times out.
class FakeEchoClient final : public EchoClient {
 public:
  EchoResult Echo(const std::string& host, const std::string& data, int timeout_ms) override {
    hosts.push_back(host);
    payloads.push_back(data);
    if (answer) return answer(host, timeout_ms);
    return {EchoResult::Kind::Timeout, 0, {}};
  }
  std::function<EchoResult(const std::string& host, int timeout_ms)> answer;
  std::vector<std::string> hosts;
  std::vector<std::string> payloads;
};

// Records starts; the program "runs" until the test says it ended.
class FakeProcessLauncher final : public ProcessLauncher {
 public:
  bool Start(const std::filesystem::path& program) override {
    started.push_back(program);
    return can_start;
  }
  bool Is_Running() override { return running; }
  std::optional<int> Exit_Code() override { return running ? std::nullopt : exit_code; }
  bool can_start = true;
  bool running = false;
  std::optional<int> exit_code = 0;
  std::vector<std::filesystem::path> started;
};

}  // namespace qm::test

/*
 * Checks how address texts are split and normalised, and how repeated echoes decide whether a
 * device is reachable. The address tests compare texts with their four parts. The reachability
 * tests run Send_Ping with a scripted echo client, a fake clock and a progress object that notes
 * the time of each pause. They then compare the attempt starts and the pauses with that same
 * clock, so the timing rules can be checked exactly.
 */
#include "core/update/reachability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/update/device_address.h"
#include "support/fakes.h"

namespace qm {
namespace {

// For a refused text the parts stay empty and are not compared.
struct SplitCase {
  const char* text;
  bool accepted;
  std::array<std::string, 4> parts;
};

TEST(SplitIpAddress, AcceptsFourBytesAndHandsOutTrimmedTexts) {
  const std::vector<SplitCase> cases = {
      {"192.168.2.205", true, {"192", "168", "2", "205"}},
      {" 10 . 0 . 0 . 7 ", true, {"10", "0", "0", "7"}},
      {"\t127.0.0.1\r\n", true, {"127", "0", "0", "1"}},
      {"0.0.0.0", true, {"0", "0", "0", "0"}},
      {"255.255.255.255", true, {"255", "255", "255", "255"}},
      {"010.1.1.1", true, {"010", "1", "1", "1"}},  // decimal: a leading zero is no octal mark
      {"192.168.2", false, {}},
      {"192.168.2.256", false, {}},
      {"1.2.3.4.5", false, {}},  // the fourth part is "4.5"
      {"192..2.205", false, {}},
      {"", false, {}},
      {"   ", false, {}},
      {"a.b.c.d", false, {}},
      {"1.2.3.-1", false, {}},
      {"1.2.3.4x", false, {}},
      {"1.2.3.99999999999999999999", false, {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<std::string, 4> parts = {"kept", "kept", "kept", "kept"};
    EXPECT_EQ(Split_IP_Address(c.text, parts), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(parts, c.parts);
    } else {
      EXPECT_EQ(parts, (std::array<std::string, 4>{"kept", "kept", "kept", "kept"}))
          << "a refused text changes nothing";
    }
  }
}

TEST(NumericAddress, GivesEachByteInPlainDecimal) {
  // A leading zero would make the resolver read the byte as octal ("010" is 8).
  EXPECT_EQ(Numeric_Address("127.00.010.001"), (std::array<std::string, 4>{"127", "0", "10", "1"}));
  // Spaces around a part are dropped here too, but unlike Split_IP_Address, which keeps "010" as
  // written, this function returns the number without leading zeros.
  EXPECT_EQ(Numeric_Address(" 10 . 0 . 0 . 7 "), (std::array<std::string, 4>{"10", "0", "0", "7"}));
  EXPECT_EQ(Numeric_Address("127.0.0.256"), std::nullopt);
  EXPECT_EQ(Numeric_Address("127..0.1"), std::nullopt);
  EXPECT_EQ(Join_Address({"127", "0", "0", "1"}), "127.0.0.1");
}

// Notes when the windows are serviced, and cancels in the pause the test names.
class CountingPump final : public UpdateProgress {
 public:
  // Keeps a reference, so the clock must outlive the pump; the fixture declares the clock first.
  explicit CountingPump(test::FakeClock& clock) : clock_(clock) {}
  void Attempt_Started(int attempt) override { attempts.push_back(attempt); }
  // The time is noted before the count is compared, so the pause that cancels is in the list as
  // well. Clearing pauses_us also starts the count again.
  bool Check_Pause() override {
    pauses_us.push_back(clock_.now_us);
    return static_cast<int>(pauses_us.size()) != cancel_at_pause;
  }
  // No updater runs in these tests, so there is nothing to note.
  void Updater_Pause(std::int64_t) override {}
  std::vector<int> attempts;
  std::vector<std::int64_t> pauses_us;
  int cancel_at_pause = 0;  // 0: never

 private:
  test::FakeClock& clock_;
};

constexpr std::int64_t kMs = 1000;

// Attempts answered after `reply_ms` on the fake clock, or never.
class SendPingTest : public ::testing::Test {
 protected:
  // Attempts count from 0 here, but from 1 in pump.attempts. The number is the size of starts_ms,
  // so clearing that list restarts the numbering for another run.
  void Answer_When(std::function<bool(int attempt)> answered, int reply_ms = 1) {
    echo.answer = [this, answered, reply_ms](const std::string&) {
      const int attempt = static_cast<int>(starts_ms.size());
      starts_ms.push_back(clock.now_us / kMs);
      return answered(attempt) ? test::FakeEchoClient::Reply_After(reply_ms) : test::FakeEchoClient::No_Reply();
    };
  }
  PingOutcome Run() { return Send_Ping(echo, clock, pump, "127.0.0.1"); }

  test::FakeClock clock;
  test::FakeEchoClient echo{clock};
  CountingPump pump{clock};
  std::vector<std::int64_t> starts_ms;
};

// One answer is not enough to pass, even at once. ping_res is 1 after an answered attempt, 2 after
// an unanswered one, and 0 if an error comes before any attempt has ended.
TEST_F(SendPingTest, DeviceThatAlwaysAnswersPassesAfterTwoAttempts) {
  Answer_When([](int) { return true; });
  const PingOutcome outcome = Run();
  EXPECT_TRUE(outcome.reachable);
  EXPECT_EQ(outcome.ping_res, 1);
  EXPECT_EQ(starts_ms.size(), 2u);
  EXPECT_EQ(pump.attempts, (std::vector<int>{1, 2}));
  EXPECT_LT(clock.now_us, 100 * kMs);
  EXPECT_EQ(echo.payloads, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"})) << "the request carries the host text";
  EXPECT_EQ(echo.hosts, echo.payloads);
}

TEST_F(SendPingTest, SilentDeviceIsAskedAbout410MsApartUntilPast5000MsWithTheWindowsServicedEvery10Ms) {
  Answer_When([](int) { return false; });
  const PingOutcome outcome = Run();
  EXPECT_FALSE(outcome.reachable);
  EXPECT_EQ(outcome.ping_res, 2);
  ASSERT_GE(starts_ms.size(), 2u);
  // An unanswered attempt takes 41 pauses of 10 ms. Starts therefore fall at 0, 410 and so on up
  // to 4920 ms, and the last attempt ends at 5330 ms, past the budget of 5000.
  for (size_t i = 1; i < starts_ms.size(); ++i) EXPECT_EQ(starts_ms[i] - starts_ms[i - 1], 410);
  EXPECT_LE(starts_ms.back(), 5000) << "no attempt starts after the budget";
  EXPECT_GT(clock.now_us, 5000 * kMs);
  EXPECT_LT(clock.now_us, 5500 * kMs);
  ASSERT_FALSE(pump.pauses_us.empty());
  // Begins with the time of the first pause, which is the gap since time 0, so a late first pause
  // counts too.
  std::int64_t longest_us = pump.pauses_us.front();
  for (size_t i = 1; i < pump.pauses_us.size(); ++i) {
    longest_us = std::max(longest_us, pump.pauses_us[i] - pump.pauses_us[i - 1]);
  }
  EXPECT_LE(longest_us, kEchoPauseMs * kMs) << "the windows wait no longer than one pause";
  EXPECT_EQ(pump.pauses_us.back(), clock.now_us) << "the last pause ends the check";
}

TEST_F(SendPingTest, CancelInAPauseEndsTheCheckThereUnreachable) {
  for (const int pause : {1, 40, 41, 42, 100}) {
    SCOPED_TRACE(pause);
    starts_ms.clear();
    pump.pauses_us.clear();
    Answer_When([](int) { return false; });
    pump.cancel_at_pause = pause;
    const PingOutcome outcome = Run();
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.reachable);
    EXPECT_EQ(pump.pauses_us.size(), static_cast<size_t>(pause)) << "nothing after the pause that saw the cancel";
    // Pause 41 still belongs to the first attempt, (41 - 1) / 41 + 1 = 1, while pause 42 gives 2
    // and pause 100 gives 3.
    EXPECT_EQ(starts_ms.size(), static_cast<size_t>((pause - 1) / 41 + 1)) << "41 pauses to an unanswered attempt";
  }
  // Also when the device would have answered the attempt.
  Answer_When([](int) { return true; }, 15);
  // The reply is due after 15 ms, so the first pause of 10 ms ends before it and the cancel is
  // seen first.
  pump.pauses_us.clear();
  pump.cancel_at_pause = 1;
  EXPECT_TRUE(Run().cancelled);
}

TEST_F(SendPingTest, OnlyTheLastAttemptDecides) {
  // Attempt 12 starts at 4920 ms; its reply comes late and ends it past 5000 ms, so it is
  // the last attempt, and its answer alone passes the check.
  const int last = 12;
  // 4920 + 390 = 5310 ms, which leaves no time for another attempt. Counted from 0, attempt 12 is
  // the thirteenth.
  Answer_When([](int attempt) { return attempt == last; }, 390);
  EXPECT_TRUE(Run().reachable);
  EXPECT_EQ(starts_ms.size(), static_cast<size_t>(last + 1));

  // One early answer is not enough when later attempts go unanswered.
  starts_ms.clear();
  // Starts the second run at time 0 like the first, so that its attempts fall at the same times.
  clock.now_us = 0;
  Answer_When([](int attempt) { return attempt == 0; });
  const PingOutcome outcome = Run();
  EXPECT_FALSE(outcome.reachable);
  EXPECT_EQ(outcome.ping_res, 2);

  // A reply that comes after the attempt's 400 ms does not answer it.
  starts_ms.clear();
  Answer_When([](int) { return true; }, 401);
  EXPECT_FALSE(Run().reachable);
}

TEST_F(SendPingTest, ErrorEndsTheCheckAtOnceAndKeepsTheLastResult) {
  echo.answer = [](const std::string&) { return test::FakeEchoClient::Error(); };
  PingOutcome outcome = Run();
  EXPECT_FALSE(outcome.reachable);
  // The first attempt failed before it gave a result, so the starting value is still there.
  EXPECT_EQ(outcome.ping_res, 0);
  EXPECT_EQ(echo.hosts.size(), 1u);

  // An error after an answered attempt: still unreachable, ping_res as the attempt left it.
  int attempt = 0;
  // The counter is captured by reference so that it lasts from one echo to the next: the first
  // call sees 0 and gets a reply, the second gets the error.
  echo.answer = [&attempt](const std::string&) {
    return attempt++ == 0 ? test::FakeEchoClient::Reply_After(1)
                          : test::FakeEchoClient::Error("The system does not permit it");
  };
  outcome = Run();
  EXPECT_FALSE(outcome.reachable);
  EXPECT_EQ(outcome.ping_res, 1);
  EXPECT_EQ(outcome.reason, "The system does not permit it");
}

TEST_F(SendPingTest, ReplyWithoutDataCountsAsUnanswered) {
  echo.answer = [](const std::string&) {
    test::FakeEchoClient::Answer empty = test::FakeEchoClient::Reply_After(1);
    // The reply is in time but carries no bytes, so the result is the same 2 as for a silent
    // device.
    empty.bytes = 0;
    return empty;
  };
  const PingOutcome outcome = Run();
  EXPECT_FALSE(outcome.reachable);
  EXPECT_EQ(outcome.ping_res, 2);
}

}  // namespace
}  // namespace qm

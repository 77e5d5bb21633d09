// The web client of the version check against a real HTTP server on 127.0.0.1.
#include "core/platform/curl_http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/app/version_check.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

// How the loopback server answers every connection.
struct Reply {
  enum class Kind { Raw, Silent, Endless } kind = Kind::Raw;
  std::string raw;  // the whole answer, status line included (Kind::Raw)
};

// Without the length header the client can tell the end of the body only by the connection
// closing, which the server does right after sending.
Reply Answer(const std::string& status_line, const std::string& body, bool with_length = true) {
  std::string raw = status_line + "\r\nContent-Type: text/html\r\n";
  if (with_length) raw += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return {Reply::Kind::Raw, raw + "\r\n" + body};
}

// A real HTTP server on 127.0.0.1 at a port the system picks, served by one thread.
// It records each request head. An Endless reply streams a newer version and 10 MB of
// blanks without Content-Length; a Silent one reads the request and never answers.
class LoopbackHttpServer {
 public:
  // If any setup step fails, no thread is started and the port stays 0; the destructor copes with
  // both a missing thread and a missing socket.
  explicit LoopbackHttpServer(Reply reply) : reply_(std::move(reply)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The order is fixed: bind with port 0 makes the system choose a port, and getsockname then
    // overwrites address with the real one. Since listen has succeeded before the constructor
    // returns, a client can connect even if the thread has not yet reached accept.
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd_, 8) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(address.sin_port);
    // Started last, in the constructor body, when all members are initialised, including those
    // declared after thread_.
    thread_ = std::thread([this] { Serve(); });
  }

  ~LoopbackHttpServer() {
    // Stop, join, then close: closing the socket first would leave the thread polling a descriptor
    // that is closed or already reused.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
  }

  // The thread holds this pointer, so the object must stay where it is. Deleting the copies also
  // suppresses the implicit moves.
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::string Base_Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Returns a copy made under the lock, because the server thread may still be appending.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  // Waits in slices of 20 ms so that a stop request is noticed soon. False means the server is
  // stopping, not that a time limit passed.
  bool Wait_Readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    while (!stop_) {
      // A closed connection also counts as readable; the recv that follows then reports it.
      if (::poll(&entry, 1, 20) > 0) return true;
    }
    return false;
  }

  void Serve() {
    while (Wait_Readable(listen_fd_)) {
      const int client = ::accept(listen_fd_, nullptr, nullptr);
      if (client < 0) continue;
      // Recorded before the answer goes out, so a client that has its reply can rely on its
      // request being in the list.
      Record(Read_Head(client));
      Answer_Client(client);
      ::close(client);
    }
  }

  std::string Read_Head(int fd) {
    std::string head;
    char buffer[1024];
    // A head may arrive in several pieces, so the whole text so far is searched for the blank
    // line. A closed connection or a stop ends the loop with whatever was read.
    while (head.find("\r\n\r\n") == std::string::npos && Wait_Readable(fd)) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    return head;
  }

  void Record(std::string head) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(head));
  }

  void Answer_Client(int fd) {
    switch (reply_.kind) {
      case Reply::Kind::Raw:
        Send_All(fd, reply_.raw);
        break;
      case Reply::Kind::Silent:
        // Keeps the connection open and discards input until the client closes it, so the client
        // meets its own time limit and not a closed connection.
        while (Wait_Readable(fd)) {
          char byte;
          if (::recv(fd, &byte, 1, 0) <= 0) break;  // the client gave up
        }
        break;
      case Reply::Kind::Endless: {
        // A newer version followed by blanks: only the cap keeps it from being announced.
        if (!Send_All(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nVER. 1.106")) break;
        const std::string chunk(64 * 1024, ' ');
        // 160 chunks of 64 KiB make 10485760 bytes. The loop ends early once the client has closed
        // the connection and a send fails.
        for (int sent = 0; sent < 160 && !stop_; ++sent) {  // 10 MB
          if (!Send_All(fd, chunk)) break;
        }
        break;
      }
    }
  }

  static bool Send_All(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      // send may accept only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
      // closed connection into an error return; without it, a client that hangs up early would end
      // the whole test process with SIGPIPE.
      const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (sent <= 0) return false;
      done += static_cast<size_t>(sent);
    }
    return true;
  }

  Reply reply_;
  int listen_fd_ = -1;
  int port_ = 0;
  // Atomic because the destructor sets it while the server thread reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards requests_, which the server thread and the test thread share.
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

class VersionCheckOverHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A proxy from the environment would take the request away from the loopback server.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      ::unsetenv(name);
    }
  }

  // The last limit is the largest body in bytes. The case over the cap sends 10 + 5000 = 5010
  // bytes, past 4096.
  static CurlHttpClient Short_Client() { return CurlHttpClient(CurlHttpClient::Limits{500ms, 1500ms, 4096}); }

  ProgramState state;
};

struct ServerCase {
  const char* name;
  Reply reply;
  VersionCheck result;
};

TEST_F(VersionCheckOverHttp, AnnouncesANewerVersionOnlyForAGoodAnswer) {
  const ServerCase cases[] = {
      {"newer", Answer("HTTP/1.1 200 OK", "VER. 1.106"), VersionCheck::NewerVersion},
      {"newer with line end, no length", Answer("HTTP/1.0 200 OK", "VER. 1.106\r\n", false),
       VersionCheck::NewerVersion},
      {"same version", Answer("HTTP/1.1 200 OK", "VER. 1.105"), VersionCheck::NoNewerVersion},
      {"older version", Answer("HTTP/1.1 200 OK", "VER. 1.104"), VersionCheck::NoNewerVersion},
      {"not found, newer-looking body", Answer("HTTP/1.1 404 Not Found", "VER. 9.999"), VersionCheck::NoNewerVersion},
      {"server error", Answer("HTTP/1.1 500 Internal Server Error", "VER. 9.999"), VersionCheck::NoNewerVersion},
      {"redirect is not followed",
       {Reply::Kind::Raw, "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 10\r\n\r\nVER. 9.999"},
       VersionCheck::NoNewerVersion},
      {"body over the cap", Answer("HTTP/1.1 200 OK", "VER. 1.106" + std::string(5000, ' ')),
       VersionCheck::NoNewerVersion},
      {"10 MB without length", {Reply::Kind::Endless, {}}, VersionCheck::NoNewerVersion},
      {"garbage instead of HTTP", {Reply::Kind::Raw, "VER. 1.106\r\n"}, VersionCheck::NoNewerVersion},
  };
  for (const ServerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server with its own port for each case. The client is declared after it and so is
    // destroyed first.
    LoopbackHttpServer server(c.reply);
    state.MakerWebServer = server.Base_Url();
    CurlHttpClient http = Short_Client();
    EXPECT_EQ(Check_Version(state, http), c.result);
  }
}

TEST_F(VersionCheckOverHttp, SendsOneHttp10GetOfTheVersionResourceWithoutCookies) {
  LoopbackHttpServer server(Answer("HTTP/1.0 200 OK", "VER. 1.105"));
  state.MakerWebServer = server.Base_Url();
  CurlHttpClient http = Short_Client();
  Check_Version(state, http);
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // rfind with position 0 matches only at the very start, so this is a prefix test and a failed
  // match does not scan the rest.
  EXPECT_EQ(requests[0].rfind("GET /home/download/GetversionSW.asp?nomesw=RX40516 HTTP/1.0\r\n", 0), 0u) << requests[0];
  EXPECT_EQ(requests[0].find("Cookie"), std::string::npos) << requests[0];
}

TEST_F(VersionCheckOverHttp, AServerThatNeverAnswersEndsAtTheTimeOut) {
  LoopbackHttpServer server({Reply::Kind::Silent, {}});
  state.MakerWebServer = server.Base_Url();
  CurlHttpClient http(CurlHttpClient::Limits{300ms, 300ms, 4096});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Check_Version(state, http), VersionCheck::NoNewerVersion);
  // Far above the 300 ms limit, far below "hangs": only a missing time-out fails this.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  // The request did arrive, so the time was spent waiting for an answer and not connecting, and
  // the client did not try again.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(VersionCheckOverHttp, AClosedPortIsNoNewerVersion) {
  std::string closed_url;
  {
    // The inner scope ends the server, which leaves a URL whose port was valid a moment ago but no
    // longer has a listener.
    LoopbackHttpServer server(Answer("HTTP/1.0 200 OK", "VER. 1.106"));
    closed_url = server.Base_Url();
  }
  state.MakerWebServer = closed_url;
  CurlHttpClient http = Short_Client();
  EXPECT_EQ(Check_Version(state, http), VersionCheck::NoNewerVersion);
}

TEST_F(VersionCheckOverHttp, EmptyMakerWebServerSendsNothing) {
  // The server runs although no URL points to it, so that an empty request list shows nothing was
  // sent.
  LoopbackHttpServer server(Answer("HTTP/1.0 200 OK", "VER. 9.999"));
  state.MakerWebServer.clear();
  CurlHttpClient http = Short_Client();
  EXPECT_EQ(Check_Version(state, http), VersionCheck::NoWebServer);
  EXPECT_TRUE(server.Requests().empty());
}

TEST(CurlHttpClient, RefusesSchemesOtherThanHttpAndHttps) {
  CurlHttpClient http(CurlHttpClient::Limits{300ms, 300ms, 4096});
  // libcurl itself can read file URLs, so the refusal has to come from the client's own choice of
  // schemes.
  EXPECT_EQ(http.Get("file:///etc/hostname"), std::nullopt);
}

}  // namespace
}  // namespace qm

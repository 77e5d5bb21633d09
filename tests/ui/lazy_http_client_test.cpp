/*
 * Checks the HTTP client that loads its module from a given path, against a real socket on the
 * loopback address. A small server thread answers one request with a fixed body, so a test knows
 * exactly what a working client must return. With an unusable module path the same server is
 * running, which leaves the client itself as the only cause of a failure.
 */
#include "ui/lazy_http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace qm::ui {
namespace {

const std::filesystem::path kModule = std::filesystem::path(QM_BIN_DIR) / "quillmere_http.so";

// Answers one HTTP request on 127.0.0.1 with `body`, on a port of the system's choice.
class OneShotServer {
 public:
  // Port 0 in the zeroed address lets the system choose, and getsockname writes the chosen port
  // back. Listening starts before the thread does, so a client that connects before accept is
  // called waits in the queue. A failed step is recorded, but the constructor still runs on.
  explicit OneShotServer(std::string body) : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no loopback listener";
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, body = std::move(body)] { Serve(body); });
  }
  // When no request came, the thread still waits in accept; shutting the listener down wakes it,
  // and without that the join would never return. The descriptor is closed only after the thread
  // has finished using it.
  ~OneShotServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void Serve(const std::string& body) {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    std::string request;
    char buffer[512];
    // The request may arrive in pieces, so reading goes on until the blank line that ends the
    // headers, or until the peer closes.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::read(connection, buffer, sizeof buffer);
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    const std::string answer = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (::write(connection, answer.data(), answer.size()) < 0) ADD_FAILURE() << "answer not sent";
    ::close(connection);
  }

  int listener_;
  int port_ = 0;
  std::thread thread_;
};

TEST(LazyHttpClient, LoadsTheModuleOnFirstRequest) {
  OneShotServer server("VER. 1.106");
  LazyHttpClient http(kModule);
  EXPECT_EQ(http.Get(server.Url("/home/download/GetversionSW.asp?nomesw=RX40516")), "VER. 1.106");
  EXPECT_TRUE(http.Available());
}

// Without its module the client is unavailable and fails every request; a relative path is
// never looked up.
TEST(LazyHttpClient, WithoutItsModuleEveryRequestFails) {
  // The second path is just the file name of the real module, so a client that searched for it
  // could find it and wrongly succeed.
  for (const std::filesystem::path& module :
       {std::filesystem::path(QM_BIN_DIR) / "missing_http.so", std::filesystem::path("quillmere_http.so")}) {
    SCOPED_TRACE(module.string());
    OneShotServer server("VER. 1.106");
    LazyHttpClient http(module);
    EXPECT_FALSE(http.Available());
    EXPECT_EQ(http.Get(server.Url("/")), std::nullopt);
    // Asked again, since a failed first load must not change the answer of later requests.
    EXPECT_EQ(http.Get(server.Url("/")), std::nullopt);
  }
}

}  // namespace
}  // namespace qm::ui

// A tiny HTTP server on 127.0.0.1 for tests: one thread, one connection at a time, a fixed reply
// (status, body, optional delay before answering). It counts the requests and keeps the last one.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qx::test {

class LocalHttpServer {
public:
    // Binding to loopback with port 0 lets the system pick a free port, which getsockname then
    // reads back. If bind, listen or getsockname fails, port_ stays 0. The serving thread starts
    // only after that.
    LocalHttpServer(int status, std::string body, int delayMs = 0)
        : status_(status), body_(std::move(body)), delayMs_(delayMs) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd_, 8) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // stop_ is set under the mutex, and the notify ends any reply delay at once. Serve sees the
    // flag within one 20 ms poll. The listening socket is closed only after join, so the thread
    // never polls a closed descriptor.
    ~LocalHttpServer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        ::close(fd_);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    int hits() const { return hits_; }
    std::string lastRequest() const {
        std::lock_guard lock(mutex_);
        return lastRequest_;
    }

    // A port on 127.0.0.1 that nothing listens on (bound, then released).
    static int FreePort() {
        // Binds to port 0 for a port the system picks, reads the number, then closes the socket,
        // so nothing is listening on it afterwards.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

private:
    bool Stopping() {
        std::lock_guard lock(mutex_);
        return stop_;
    }
    void Serve() {
        while (!Stopping()) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms poll bounds how long a stop request waits, and time-outs and poll errors
            // simply go round the loop again.
            if (::poll(&p, 1, 20) <= 0) continue;
            int conn = ::accept(fd_, nullptr, nullptr);
            if (conn < 0) continue;
            Answer(conn);
            ::close(conn);
        }
    }
    void Answer(int conn) {
        std::string request;
        char buf[1024];
        // Reads only up to the blank line that ends the headers, or until the peer closes or an
        // error occurs. Any request body is ignored.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(conn, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        {
            std::unique_lock lock(mutex_);
            lastRequest_ = request;
            ++hits_;
            // The request is recorded before the delay, so a test sees it even when the reply
            // comes late. wait_for returns true only if stop_ was set, and then no reply is sent.
            // A zero delay returns at once.
            if (wake_.wait_for(lock, std::chrono::milliseconds(delayMs_), [this] { return stop_; })) return;
        }
        // The reply is built and sent after the lock is released. MSG_NOSIGNAL avoids SIGPIPE if
        // the client has already gone.
        std::string reply = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Length: " +
                            std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
        ::send(conn, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int status_;
    std::string body_;
    int delayMs_;
    int fd_ = -1;
    int port_ = 0;
    // hits_ is atomic because hits() reads it from the test's thread without the mutex.
    std::atomic<int> hits_{0};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // stop_ is guarded by mutex_ and is waited on through wake_.
    bool stop_ = false;
    std::string lastRequest_;
    std::thread thread_;
};

}  // namespace qx::test

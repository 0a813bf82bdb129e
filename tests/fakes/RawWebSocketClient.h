#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::test {

// A WebSocket client on plain blocking POSIX sockets, for a thread of its own: it sends frames
// straight from the caller's bytes (masked with a zero key, so nothing is copied) and reads what
// the server sends, its close code included. Only what the bridge's tests need: no fragments, no
// pings, no checks of the server's handshake beyond its status.
class RawWebSocketClient {
public:
    static constexpr int noCloseCode = -1;

    RawWebSocketClient() = default;
    RawWebSocketClient(const RawWebSocketClient&) = delete;
    RawWebSocketClient& operator=(const RawWebSocketClient&) = delete;
    ~RawWebSocketClient() { closeSocket(); }

    // Connects to 127.0.0.1 and makes the opening handshake; true on "101 Switching Protocols".
    bool open(std::uint16_t port, std::string_view origin = "chrome-extension://abcdefghijklmnopabcdefghijklmnop")
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0)
            return false;
        setReadTimeout(60);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return false;
        std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
                              + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
        if (!origin.empty())
            request.append("Origin: ").append(origin).append("\r\n");
        request += "\r\n";
        if (!writeAll(request))
            return false;
        std::size_t end;
        while ((end = buffered_.find("\r\n\r\n")) == std::string::npos)
            if (!readMore())
                return false;
        const bool switched = buffered_.starts_with("HTTP/1.1 101");
        buffered_.erase(0, end + 4);
        return switched;
    }

    // One text message as one frame. False once the server has closed or reset the connection.
    bool sendText(std::string_view payload) { return writeAll(frameHeader(payload.size())) && writeAll(payload); }

    // Several text messages written at once, so that the server reads them in one go.
    bool sendTexts(const std::vector<std::string_view>& payloads)
    {
        std::string frames;
        for (std::string_view payload : payloads)
            frames.append(frameHeader(payload.size())).append(payload);
        return writeAll(frames);
    }

    // The next text message; none when the connection closes first or nothing comes in time.
    std::optional<std::string> readText()
    {
        while (auto frame = readFrame()) {
            if (frame->opcode == 0x1)
                return std::move(frame->payload);
            if (frame->opcode == 0x8) {
                closeCode_ = closeCodeOf(frame->payload);
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Reads until the server's close frame or the end of the connection: the code the server sent,
    // or noCloseCode when none came.
    int waitForClose()
    {
        while (closeCode_ == noCloseCode) {
            const auto frame = readFrame();
            if (!frame)
                break;
            if (frame->opcode == 0x8)
                closeCode_ = closeCodeOf(frame->payload);
        }
        return closeCode_;
    }

    // How long each later read waits for the server.
    void setReadTimeout(int seconds)
    {
        const timeval timeout{seconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }

    void closeSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    struct Frame {
        int opcode = 0;
        std::string payload;
    };

    static std::string frameHeader(std::size_t size)
    {
        std::string header{char(0x81)}; // final text frame
        if (size < 126) {
            header += char(0x80 | size);
        } else if (size <= 0xFFFF) {
            header += char(0x80 | 126);
            for (int shift = 8; shift >= 0; shift -= 8)
                header += char((size >> shift) & 0xFF);
        } else {
            header += char(0x80 | 127);
            for (int shift = 56; shift >= 0; shift -= 8)
                header += char((size >> shift) & 0xFF);
        }
        return header.append(4, '\0'); // the mask key
    }

    static int closeCodeOf(const std::string& payload)
    {
        if (payload.size() < 2)
            return noCloseCode;
        return (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
    }

    bool writeAll(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t written = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            bytes.remove_prefix(std::size_t(written));
        }
        return true;
    }

    bool readMore()
    {
        char chunk[65536];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        buffered_.append(chunk, std::size_t(got));
        return true;
    }

    bool need(std::size_t count)
    {
        while (buffered_.size() < count)
            if (!readMore())
                return false;
        return true;
    }

    // Server frames are never masked.
    std::optional<Frame> readFrame()
    {
        if (!need(2))
            return std::nullopt;
        const int opcode = buffered_[0] & 0x0F;
        std::size_t size = buffered_[1] & 0x7F;
        std::size_t headerSize = 2;
        const std::size_t extra = size == 126 ? 2 : size == 127 ? 8 : 0;
        if (extra) {
            if (!need(2 + extra))
                return std::nullopt;
            size = 0;
            for (std::size_t i = 0; i < extra; ++i)
                size = (size << 8) | static_cast<unsigned char>(buffered_[2 + i]);
            headerSize += extra;
        }
        if (!need(headerSize + size))
            return std::nullopt;
        Frame frame{opcode, buffered_.substr(headerSize, size)};
        buffered_.erase(0, headerSize + size);
        return frame;
    }

    int fd_ = -1;
    std::string buffered_;
    int closeCode_ = noCloseCode;
};

} // namespace quorvel::test

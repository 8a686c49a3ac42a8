// The local-socket protocol between the transport's "sim" back end and qx-devsim.
//
// The device folder ($QX_DEVSIM_DIR, else $XDG_RUNTIME_DIR/qx-devsim, else <tmp>/qx-devsim-<uid>)
// holds, per simulated device, a Unix stream socket NAME.sock and, while the device is attached,
// a listing NAME.info (INI, section [Device]: VID, PID, Product, Manufacturer, Serial). A device
// without its listing is absent: the transport does not enumerate it, but its socket still
// accepts control frames.
//
// On the socket both sides exchange frames: type (1 byte), length (2 bytes, little-endian),
// data. Types:
//   'H' hello    client -> device: empty; device -> client: input and output report lengths
//                (2 bytes each, little-endian; both 0 when the capabilities cannot be read)
//   'O' output   client -> device: one whole output report (report id byte first)
//   'I' input    device -> client: one whole input report (report id byte first)
//   'C' control  client -> device: "key=value" settings separated by ';' (fault injection);
//                device -> client: "ok" or "error: ..."
// A device ignores frames it cannot use (wrong length or type) and keeps serving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/platform/files.h"
#include "common/platform/result.h"

namespace qx {

inline constexpr char kSimFrameHello = 'H';
inline constexpr char kSimFrameOutput = 'O';
inline constexpr char kSimFrameInput = 'I';
inline constexpr char kSimFrameControl = 'C';
inline constexpr std::size_t kSimFrameHeader = 3;
inline constexpr std::size_t kSimFrameMax = 4096;  // longest frame data accepted

// The folder of the simulated devices (see above).
fs::path DevSimFolder();

std::string EncodeSimFrame(char type, std::string_view data);

// Collects bytes from a stream and cuts them into frames.
class SimFrameReader {
public:
    void Append(const char* data, std::size_t n) { buffer_.append(data, n); }
    // Takes the next complete frame; false when none is complete. A frame longer than
    // kSimFrameMax marks the stream broken.
    bool Next(char& type, std::string& data);
    bool Broken() const { return broken_; }
    void Clear() { buffer_.clear(); }

private:
    std::string buffer_;
    bool broken_ = false;
};

// Socket helpers (file descriptors; -1 on failure). SendAll returns false on error or time-out.
int ConnectSimSocket(const fs::path& socketPath);
// A non-blocking listening socket at `socketPath` (a stale socket file there is replaced).
int ListenSimSocket(const fs::path& socketPath);
bool SendAll(int fd, std::string_view bytes, uint32_t timeoutMs);

// Sends one control frame to a device's socket and returns its answer ("ok" or "error: ...").
Result<std::string> SendSimControl(const fs::path& socketPath, std::string_view settings,
                                   uint32_t timeoutMs = 2000);

}  // namespace qx

// What a command request asks of its transport, named in the query of its
// address (ipc://localhost/<command>?handoff=1&bytes=1&head=120):
//   handoff=1  large raw answers may be delivered beside the request;
//   bytes=1    byte buffers of JSON answers may come as raw bytes after a
//              head (byte_references.h);
//   head=N     the body holds N bytes of JSON text, then the byte region
//              its references name;
//   beside=ID  the byte region was handed over beside the request under ID
//              (request_bytes.h); the body is all JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavorin::shell {

struct IpcRequestOptions {
  bool handoff = false;
  bool framed_answers = false;
  std::optional<std::uint64_t> head_size;
  std::optional<std::uint64_t> beside_id;
};

// The options of a request address; nothing for a query with a malformed
// number, a repeated name or both head and beside. Names the shell does not
// know are passed over.
std::optional<IpcRequestOptions> ipc_request_options(std::string_view uri);

}  // namespace tavorin::shell

// Headless command runner for tests and benchmarks. Sets up the same state
// as the application, reads one request per line on standard input,
// {"cmd": NAME, "args": OBJECT}, runs it through invoke_handler and writes
// one JSON line per request:
//   {"ok": VALUE} | {"raw": N, "sha256": HEX[, "file": PATH]} |
//   {"error": {"code", "message"}} | {"rejected": TEXT}   [+ "ms" with --time]
// Events sent to the page are written to standard error.
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "protocol/byte_references.h"
#include "protocol/invoke_handler.h"

namespace {

using namespace tavorin;

// The handle given to every command. Events go to standard error, so standard output holds only
// the answer lines.
class HeadlessApp final : public backend::AppHandle {
 public:
  void emit(std::string_view event, std::string_view payload_json) override {
    std::cerr << "event " << event << " " << payload_json << "\n";
  }
};

// EVP_Digest sets `length` to the digest size, which is 32 for SHA-256, giving 64 characters. Each
// byte is written high nibble first, so 0x3f becomes "3f".
std::string sha256_hex(const std::uint8_t* data, std::size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

// An empty `raw_dir` means raw answers are only measured and hashed, not written to disk.
struct Options {
  std::filesystem::path raw_dir;
  bool time = false;
};

// `answer` is taken by non-const reference so a JSON answer's text can be moved out. NotACommand
// is written under "rejected", the same key as Rejection.
std::string answer_line(backend::Answer& answer, std::size_t request_number, const Options& options,
                        double ms) {
  json::JsonWriter out;
  out.begin_object();
  if (auto* ok = std::get_if<backend::JsonAnswer>(&answer)) {
    out.key("ok").raw(backend::plain_answer_text(std::move(*ok)));
  } else if (const auto* raw = std::get_if<backend::RawAnswer>(&answer)) {
    out.field("raw", static_cast<std::uint64_t>(raw->size));
    out.field("sha256", std::string_view(sha256_hex(raw->data.get(), raw->size)));
    if (!options.raw_dir.empty()) {
      // Files are named by request number, so the third request gives 3.bin. Truncation means a
      // rerun overwrites files from an earlier run.
      const auto path = options.raw_dir / (std::to_string(request_number) + ".bin");
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(raw->data.get()), static_cast<std::streamsize>(raw->size));
      out.field("file", std::string_view(path.string()));
    }
  } else if (const auto* error = std::get_if<backend::ErrorAnswer>(&answer)) {
    out.key("error").raw(backend::command_error_to_json(error->error));
  } else if (const auto* rejection = std::get_if<backend::Rejection>(&answer)) {
    out.field("rejected", std::string_view(rejection->text));
  } else if (const auto* missing = std::get_if<backend::NotACommand>(&answer)) {
    out.field("rejected", std::string_view(backend::not_found_text(missing->name)));
  }
  if (options.time) out.field("ms", ms);
  out.end_object();
  return out.take();
}

}  // namespace

// An unknown flag, or --raw-dir given as the last argument with no value, prints the usage line
// and exits with 2.
int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--time") {
      options.time = true;
    } else if (arg == "--raw-dir" && i + 1 < argc) {
      options.raw_dir = argv[++i];
      std::filesystem::create_directories(options.raw_dir);
    } else {
      std::cerr << "usage: tavorin-invoke [--time] [--raw-dir DIR] < requests\n";
      return 2;
    }
  }

  // One state, queue and handle serve every line, so a docId returned by one request is valid in
  // later ones.
  backend::AppState state;
  backend::PendingFileQueue queue;
  HeadlessApp app;
  backend::CommandContext context{&state, &queue, &app};

  std::string line;
  std::size_t request_number = 0;
  while (std::getline(std::cin, line)) {
    // Blank lines are skipped before the count, so request numbers, and .bin names, count only
    // real requests.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    ++request_number;
    auto request = json::read_json(line);
    const json::JsonValue* command = request ? request->find("cmd") : nullptr;
    // Unreadable JSON or a missing or non-string "cmd" still uses up a request number and gets a
    // "rejected" line.
    if (!command || command->kind() != json::JsonKind::String) {
      json::JsonWriter out;
      out.begin_object().field("rejected",
                               std::string_view("a request line is {\"cmd\": NAME, \"args\": OBJECT}"));
      out.end_object();
      std::cout << out.text() << std::endl;
      continue;
    }
    // A missing "args" becomes an empty object, so the handler itself reports missing required
    // keys.
    json::JsonValue no_args{json::JsonObject{}};
    json::JsonValue* args = request->find("args");
    // The time covers only invoke_handler, not reading the line or writing the answer.
    const auto start = std::chrono::steady_clock::now();
    backend::Answer answer = backend::invoke_handler(
        command->as_string(), backend::Payload::value(args ? *args : no_args), context);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // std::endl flushes each answer, so a reader on a pipe sees it before the next request is
    // read.
    std::cout << answer_line(answer, request_number, options, ms) << std::endl;
  }
  // The application ends without closing documents; so does the runner.
  std::fflush(stdout);
  // _Exit runs no destructors and does not flush stdio buffers, which is why stdout is flushed
  // just before it.
  std::_Exit(0);
}

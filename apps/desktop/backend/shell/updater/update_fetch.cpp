/*
 * Performs one blocking libcurl transfer per call. A Sink struct carries the size cap, the
 * counters, the failure flags and the destination (a string or an open file) into the write
 * callback. transfer sets up an HTTPS-only handle, runs it, and turns the sink's flags and curl's
 * result into one UpdateError. fetch_text and fetch_to_file only prepare the sink and the output.
 * Progress fires from the callback: started once, then each chunk's size.
 */
#include "updater/update_fetch.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <fmt/format.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tavorin::shell {

namespace {

struct CurlSetup {
  // curl_global_init runs once, through a function-local static in transfer, before the first
  // handle is made.
  CurlSetup() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

struct Sink {
  std::uint64_t max_bytes = 0;
  std::uint64_t received = 0;
  bool too_large = false;
  bool write_failed = false;
  bool started = false;
  CURL* handle = nullptr;
  std::string* text = nullptr;
  std::FILE* file = nullptr;
  const FetchProgress* progress = nullptr;
};

void announce(Sink& sink) {
  // The started flag keeps the announcement to at most once per transfer, whether it comes from
  // the first chunk or from the end of a body-less transfer.
  if (sink.started) return;
  sink.started = true;
  if (!sink.progress || !sink.progress->started) return;
  curl_off_t length = -1;
  // curl reports -1 when no length is known, which becomes an absent length.
  curl_easy_getinfo(sink.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  sink.progress->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                     : std::nullopt);
}

// curl's byte count is the third argument; the second, the item size, is 1 per curl's
// documentation and is ignored.
size_t on_data(char* data, size_t, size_t size, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  announce(sink);
  // Example: with max_bytes 1000 and 900 received, a 200-byte chunk gives 1100 > 1000 and aborts
  // before any of it is kept. With max_bytes 0, the first byte aborts.
  if (sink.received + size > sink.max_bytes) {
    sink.too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  sink.received += size;
  if (sink.text) sink.text->append(data, size);
  if (sink.file && std::fwrite(data, 1, size, sink.file) != size) {
    sink.write_failed = true;
    return CURL_WRITEFUNC_ERROR;
  }
  // chunk is called only after the bytes are stored, so the reported sizes sum to received.
  if (sink.progress && sink.progress->chunk) sink.progress->chunk(size);
  return size;
}

UpdateResult<std::uint64_t> transfer(const std::string& url, const FetchLimits& limits, Sink& sink) {
  static CurlSetup setup;
  // A non-https address is refused before any network use; redirects are limited to https as well,
  // and to five of them.
  if (!url.starts_with("https://"))
    return update_failure(UpdateErrorCode::Network, fmt::format("{} is not an https address", url));
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
  if (!handle) return update_failure(UpdateErrorCode::Network, "the network library could not start");
  CURL* curl = handle.get();
  sink.handle = curl;
  sink.max_bytes = limits.max_bytes;
  char error_text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (limits.ca_file) curl_easy_setopt(curl, CURLOPT_CAINFO, limits.ca_file->c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_s);
  if (limits.total_timeout_s > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.total_timeout_s);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stall_timeout_s);
  // A size the server announces is checked against the same cap, so an oversize body may be
  // refused before any byte arrives.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // CURLOPT_NOSIGNAL stops libcurl from using signals, as required when a transfer may run off the
  // main thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "TavorinPDF-updater");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(curl);
  // The sink's flags are read before curl's code, because an aborted write comes back from curl as
  // a generic write error that would otherwise be reported as Network.
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return update_failure(UpdateErrorCode::TooLarge,
                          fmt::format("{} answered more than {} bytes", url, limits.max_bytes));
  }
  if (sink.write_failed)
    return update_failure(UpdateErrorCode::Disk, "the download could not be written to disk");
  if (code != CURLE_OK) {
    return update_failure(UpdateErrorCode::Network,
                          fmt::format("{}: {}", url, error_text[0] ? error_text : curl_easy_strerror(code)));
  }
  // Announces a transfer that ended with no body chunk, so started still fires once.
  announce(sink);
  return sink.received;
}

}  // namespace

UpdateResult<std::string> fetch_text(const std::string& url, const FetchLimits& limits) {
  std::string text;
  Sink sink;
  sink.text = &text;
  auto done = transfer(url, limits, sink);
  // On failure the partly filled text is discarded.
  if (!done) return std::unexpected(done.error());
  return text;
}

UpdateResult<std::uint64_t> fetch_to_file(const std::string& url, const std::filesystem::path& file,
                                          const FetchLimits& limits, const FetchProgress& progress) {
  // A new file every time: whatever stood at the name (a link, another
  // name of some file) is taken away, not written through.
  ::unlink(file.c_str());
  // With O_EXCL and O_NOFOLLOW the open fails rather than reuse anything that reappears at the
  // name after the unlink; the file gets mode 0600.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!out) {
    const std::string reason = std::strerror(errno);
    // fdopen failed, so the descriptor is still ours to close.
    if (fd >= 0) ::close(fd);
    return update_failure(UpdateErrorCode::Disk,
                          fmt::format("the download could not be written to {}: {}", file.string(), reason));
  }
  Sink sink;
  sink.file = out;
  sink.progress = &progress;
  auto done = transfer(url, limits, sink);
  const bool closed = std::fclose(out) == 0;
  // Buffered data is written at fclose, so a close failure after a good transfer still counts as a
  // disk error.
  if (done && !closed)
    done = update_failure(UpdateErrorCode::Disk, "the download could not be written to disk");
  if (!done) {
    std::error_code ignored;
    // A failed download leaves no partial file behind.
    std::filesystem::remove(file, ignored);
  }
  return done;
}

}  // namespace tavorin::shell

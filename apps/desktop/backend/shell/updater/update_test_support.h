// Helpers of the updater's tests: minisign keys and signatures made with
// Debian's minisign tool, release archives, and a loopback HTTPS server
// (127.0.0.1 only) with a certificate authority made for the test.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_support.h"

namespace tavorin::shell::update_testing {

namespace fs = std::filesystem;

inline std::string in_quotes(const std::string& text) { return "'" + text + "'"; }

inline bool run_quietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A minisign key pair in `dir`, without a password.
struct SigningKey {
  fs::path public_file;
  fs::path secret_file;

  SigningKey(const fs::path& dir, const std::string& name)
      : public_file(dir / (name + ".pub")), secret_file(dir / (name + ".key")) {
    if (!run_quietly("minisign -G -W -f -p " + in_quotes(public_file) + " -s " + in_quotes(secret_file)))
      std::abort();
  }
  std::string public_text() const { return testing::read_file(public_file); }

  // The .minisig text for `file` with `trusted_comment`; `legacy` signs the
  // bytes themselves, otherwise their BLAKE2b-512 digest.
  std::string sign(const fs::path& file, const std::string& trusted_comment, bool legacy = false) const {
    const fs::path signature = file.string() + ".minisig";
    const std::string command = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
                                in_quotes(secret_file) + " -x " + in_quotes(signature) + " -t " +
                                in_quotes(trusted_comment) + " -m " + in_quotes(file);
    if (!run_quietly(command)) std::abort();
    return testing::read_file(signature);
  }
};

inline std::string claim(const std::string& version) {
  return "product:TavorinPDF version:" + version + " platform:linux-x64 file:tavorin.tar.zst";
}

// The release file a packaged tree of `version` carries (tavorin-release).
inline std::string release_file(const std::string& version) {
  return "product=TavorinPDF\nversion=" + version + "\nplatform=linux-x64\n";
}

// A packaged install of `version` at `root` (dir/opt/tavorin, say) whose
// executable reads "old"; answers `root`.
inline fs::path make_packaged_install(const fs::path& root, const std::string& version) {
  fs::create_directories(root / "bin");
  testing::write_file(root / "bin" / "tavorin", "old");
  testing::write_file(root / "tavorin-release", release_file(version));
  return root;
}

// The names in `dir`, sorted: what an install left beside itself.
inline std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A release tree for `version` packed as the package script packs it.
inline fs::path make_release_archive(const fs::path& dir, const std::string& version,
                                     const std::string& marker = "") {
  const std::string name = "tavorin-" + version + "-linux-x64";
  const fs::path tree = dir / "tree" / name;
  fs::create_directories(tree / "bin");
  testing::write_file(tree / "bin" / "tavorin", "#!/bin/sh\necho " + version +
                                                    (marker.empty() ? "" : " " + marker) +
                                                    " \"$@\" > \"$TAVORIN_TEST_RESTART_LOG\"\n");
  fs::permissions(tree / "bin" / "tavorin",
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  testing::write_file(tree / "tavorin-release", release_file(version));
  const fs::path archive = dir / (name + ".tar.zst");
  if (!run_quietly("tar --zstd -C " + in_quotes(dir / "tree") + " -cf " + in_quotes(archive) + " " + name))
    std::abort();
  fs::remove_all(dir / "tree");
  return archive;
}

// One member of a hand-made archive: any kind tar can carry, whatever the
// test's own rights (devices need no root here).
struct Member {
  std::string path;
  unsigned type = AE_IFREG;  // AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFIFO, AE_IFCHR, ...
  unsigned mode = 0644;      // may hold set-ID bits
  std::string data{};
  std::string link{};      // a symbolic link's target
  std::string hardlink{};  // another member's path
  std::int64_t size = -1;  // announced size; the data's when negative
};

// A .tar.zst of `members`, in their order.
inline void write_archive(const fs::path& file, const std::vector<Member>& members) {
  archive* out = archive_write_new();
  archive_write_add_filter_zstd(out);
  archive_write_set_format_pax_restricted(out);
  if (archive_write_open_filename(out, file.c_str()) != ARCHIVE_OK) std::abort();
  for (const Member& member : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.path.c_str());
    archive_entry_set_filetype(entry, member.type);
    archive_entry_set_perm(entry, member.mode);
    if (!member.link.empty()) archive_entry_set_symlink(entry, member.link.c_str());
    if (!member.hardlink.empty()) archive_entry_set_hardlink(entry, member.hardlink.c_str());
    if (member.type == AE_IFCHR) archive_entry_set_rdev(entry, makedev(1, 3));
    const bool has_data = member.type == AE_IFREG && member.hardlink.empty();
    archive_entry_set_size(
        entry,
        has_data ? (member.size >= 0 ? member.size : static_cast<std::int64_t>(member.data.size())) : 0);
    if (archive_write_header(out, entry) != ARCHIVE_OK) std::abort();
    if (has_data && !member.data.empty()) archive_write_data(out, member.data.data(), member.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(out);
  archive_write_free(out);
}

// The members of a minimal release tree of `version` under `top`.
inline std::vector<Member> release_members(const std::string& top, const std::string& version) {
  return {
      {.path = top, .type = AE_IFDIR, .mode = 0755},
      {.path = top + "/bin", .type = AE_IFDIR, .mode = 0755},
      {.path = top + "/bin/tavorin", .mode = 0755, .data = "#!/bin/sh\necho " + version + "\n"},
      {.path = top + "/tavorin-release", .data = release_file(version)},
  };
}

// An HTTPS server on 127.0.0.1 answering GET requests from a table of paths;
// unknown paths get 404. Its certificate is issued by a fresh test CA.
class LoopbackHttps {
 public:
  explicit LoopbackHttps(const fs::path& dir) : ca_file_(dir / "ca.pem") {
    // A client that hangs up early must not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    const fs::path ca_key = dir / "ca.key", key = dir / "server.key", request = dir / "server.csr",
                   cert = dir / "server.pem", extensions = dir / "server.ext";
    testing::write_file(extensions, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    const bool made =
        run_quietly(
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=test-ca"
            " -keyout " +
            in_quotes(ca_key) + " -out " + in_quotes(ca_file_)) &&
        run_quietly(
            "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1 -keyout " +
            in_quotes(key) + " -out " + in_quotes(request)) &&
        run_quietly("openssl x509 -req -days 2 -in " + in_quotes(request) + " -CA " + in_quotes(ca_file_) +
                    " -CAkey " + in_quotes(ca_key) + " -CAcreateserial -extfile " + in_quotes(extensions) +
                    " -out " + in_quotes(cert));
    if (!made) std::abort();
    context_ = SSL_CTX_new(TLS_server_method());
    if (!context_ || SSL_CTX_use_certificate_chain_file(context_, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM) != 1) {
      std::abort();
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttps() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(context_);
  }

  void route(const std::string& path, std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    routes_[path] = {status, std::move(body)};
  }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  const fs::path& ca_file() const { return ca_file_; }
  int requests() const { return requests_; }

 private:
  struct Route {
    int status;
    std::string body;
  };

  void serve() {
    while (!stopping_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      timeval limit{5, 0};
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
      SSL* tls = SSL_new(context_);
      SSL_set_fd(tls, client);
      if (SSL_accept(tls) == 1) answer(tls);
      SSL_shutdown(tls);
      SSL_free(tls);
      ::close(client);
    }
  }

  void answer(SSL* tls) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const int got = SSL_read(tls, buffer, sizeof buffer);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    ++requests_;
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    Route route{404, "not here"};
    {
      std::lock_guard lock(mutex_);
      if (auto found = routes_.find(path); found != routes_.end()) route = found->second;
    }
    const std::string head =
        "HTTP/1.1 " + std::to_string(route.status) + (route.status == 200 ? " OK" : " Not Found") +
        "\r\nContent-Length: " + std::to_string(route.body.size()) + "\r\nConnection: close\r\n\r\n";
    const std::string whole = head + route.body;
    for (std::size_t sent = 0; sent < whole.size();) {
      const int wrote = SSL_write(tls, whole.data() + sent,
                                  static_cast<int>(std::min<std::size_t>(whole.size() - sent, 16384)));
      if (wrote <= 0) return;
      sent += static_cast<std::size_t>(wrote);
    }
  }

  fs::path ca_file_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::thread thread_;
};

}  // namespace tavorin::shell::update_testing

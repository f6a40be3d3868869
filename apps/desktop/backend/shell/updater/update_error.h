// Why an update step failed: a code the page words in the interface's
// language, and the details in plain English for the diagnostic log.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tavorin::shell {

enum class UpdateErrorCode {
  Busy,               // another check or download is running
  NotPackaged,        // not a release install (a build tree, a copied file)
  SystemInstall,      // installed under /usr: the package manager updates it
  ReadOnlyInstall,    // this user may not change the install folder
  NoServer,           // no update address is configured
  NoManifest,         // no server answered with a usable release manifest
  NothingToDownload,  // no offer from a check yet
  Network,            // the download broke off or the server refused it
  TooLarge,           // the archive is over its size cap
  Disk,               // the download could not be written or read back
  BadKey,             // the configured public key is unusable
  BadSignature,       // the signature is damaged or does not match the archive
  ForeignKey,         // signed with a key this application does not trust
  WrongRelease,       // signed for another product, platform or version
  NotNewer,           // the signed version is not newer than the running one
  NothingToInstall,   // no verified download is waiting
  BadArchive,         // the archive cannot be unpacked safely or is no release
  SwapFailed,         // the new version could not take the old one's place
};

struct UpdateError {
  UpdateErrorCode code;
  std::string detail;
};

template <typename T>
using UpdateResult = std::expected<T, UpdateError>;

inline std::unexpected<UpdateError> update_failure(UpdateErrorCode code, std::string detail) {
  return std::unexpected(UpdateError{code, std::move(detail)});
}

// The code's name on the wire ("update_busy", ...).
std::string_view update_error_name(UpdateErrorCode code);

}  // namespace tavorin::shell

/*
 * Maps each update error code to the stable lowercase name the page receives in an error answer's
 * code field.
 */
#include "updater/update_error.h"

namespace tavorin::shell {

std::string_view update_error_name(UpdateErrorCode code) {
  switch (code) {
    case UpdateErrorCode::Busy: return "update_busy";
    case UpdateErrorCode::NotPackaged: return "update_not_packaged";
    case UpdateErrorCode::SystemInstall: return "update_system_install";
    case UpdateErrorCode::ReadOnlyInstall: return "update_read_only_install";
    case UpdateErrorCode::NoServer: return "update_no_server";
    case UpdateErrorCode::NoManifest: return "update_no_manifest";
    case UpdateErrorCode::NothingToDownload: return "update_nothing_to_download";
    case UpdateErrorCode::Network: return "update_network";
    case UpdateErrorCode::TooLarge: return "update_too_large";
    case UpdateErrorCode::Disk: return "update_disk";
    case UpdateErrorCode::BadKey: return "update_bad_key";
    case UpdateErrorCode::BadSignature: return "update_bad_signature";
    case UpdateErrorCode::ForeignKey: return "update_foreign_key";
    case UpdateErrorCode::WrongRelease: return "update_wrong_release";
    case UpdateErrorCode::NotNewer: return "update_not_newer";
    case UpdateErrorCode::NothingToInstall: return "update_nothing_to_install";
    case UpdateErrorCode::BadArchive: return "update_bad_archive";
    case UpdateErrorCode::SwapFailed: return "update_swap_failed";
  }
  // Reached only for a value outside the listed enumerators, such as an integer cast to the enum.
  return "update_failed";
}

}  // namespace tavorin::shell

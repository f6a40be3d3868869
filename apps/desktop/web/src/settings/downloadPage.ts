// The maker's download page, a setting of the build: shown as a link in the
// settings dialog and when an update went wrong.
export const DOWNLOAD_PAGE = "https://tavorin.app/download";

/** An address as link text: without its scheme. */
export function addressWithoutScheme(address: string): string {
  return address.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "");
}

// A picture file chosen in the page, decoded into pixels.
import { decodePictureFile } from "../shared/pictureDecoding";

/** Decodes any picture the web view can read, at its own size; rejects when it cannot. */
export function decodePicture(file: Blob): Promise<ImageData> {
  return decodePictureFile(file, "no 2D context");
}

// Picture files decoded into RGBA pixels in the page. An image element reads
// only the picture's size until it is drawn, and it is drawn once, straight
// at the size wanted, into a canvas kept in memory (not on the graphics
// card), whose pixels are then read back without a copy across: a
// 12-megapixel photo is never held as a full-size bitmap copy beside its
// decoded self.

/** The picture at `url` loaded (not yet drawn); rejects when the web view cannot read it. */
function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    const undecodable = () => reject(new DOMException("The source image could not be decoded.", "InvalidStateError"));
    image.onload = () => (image.naturalWidth > 0 && image.naturalHeight > 0 ? resolve(image) : undecodable());
    image.onerror = undecodable;
    image.src = url;
  });
}

/**
 * The pixels of the picture in `blob`, drawn at the size `sizeFor` gives for
 * its own size (its own size when none is given). `noContext` is the error
 * text when no drawing context can be had.
 */
export async function decodePictureFile(
  blob: Blob,
  noContext: string,
  sizeFor: (width: number, height: number) => { width: number; height: number } = (width, height) => ({
    width,
    height,
  }),
): Promise<ImageData> {
  const url = URL.createObjectURL(blob);
  try {
    const image = await loadImage(url);
    const size = sizeFor(image.naturalWidth, image.naturalHeight);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    let context: CanvasRenderingContext2D | null = null;
    try {
      context = canvas.getContext("2d", { willReadFrequently: true });
    } catch {
      context = null;
    }
    if (!context) throw new Error(noContext);
    context.drawImage(image, 0, 0, size.width, size.height);
    image.removeAttribute("src");
    return context.getImageData(0, 0, size.width, size.height);
  } finally {
    URL.revokeObjectURL(url);
  }
}

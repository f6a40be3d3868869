// The peer of the page view benchmark: PDF.js in a plain web view, drawing a
// document the way a web reader would (its worker parses, the page paints
// canvases). The benchmark calls window.peer over WebDriver.
import * as pdfjs from "/pdfjs/build/pdf.min.mjs";

pdfjs.GlobalWorkerOptions.workerSrc = "/pdfjs/build/pdf.worker.min.mjs";

async function draw(page, width, into) {
  const unit = page.getViewport({ scale: 1 });
  const viewport = page.getViewport({ scale: width / unit.width });
  const canvas = document.createElement("canvas");
  canvas.width = Math.round(viewport.width);
  canvas.height = Math.round(viewport.height);
  into.append(canvas);
  await page.render({ canvas, canvasContext: canvas.getContext("2d"), viewport }).promise;
  return canvas;
}

window.peer = {
  /** The answer of the last started call: null while it runs, then its value or {thrown}. */
  answer: null,
  /** Starts `window.peer[name](...args)`; its answer lands in `answer` (WebDriver calls time out after 30 s). */
  start(name, ...args) {
    this.answer = null;
    this[name](...args).then((value) => (this.answer = { value }), (error) => (this.answer = { thrown: String(error) }));
  },
  /** From asking for the file to its first page drawn `width` pixels wide, ms. */
  async firstPage(url, width) {
    const into = document.getElementById("first");
    into.replaceChildren();
    const started = performance.now();
    const task = pdfjs.getDocument({ url });
    const doc = await task.promise;
    const opened = performance.now() - started;
    await draw(await doc.getPage(1), width, into);
    const drawn = performance.now() - started;
    await task.destroy();
    return { opened, drawn };
  },
  /** With the document open: every page drawn `width` pixels wide, one after another, ms. */
  async thumbnails(url, width) {
    const into = document.getElementById("thumbs");
    into.replaceChildren();
    const task = pdfjs.getDocument({ url });
    const doc = await task.promise;
    const started = performance.now();
    for (let n = 1; n <= doc.numPages; n++) await draw(await doc.getPage(n), width, into);
    const all = performance.now() - started;
    const pages = doc.numPages;
    await task.destroy();
    into.replaceChildren();
    return { all, pages };
  },
};

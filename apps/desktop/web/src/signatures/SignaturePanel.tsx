// The signature library popover: upload a picture, choose a signature to
// place, remove one.
import { useEffect, useRef, useState } from "react";
import { say, useT, type Message } from "../i18n";
import type { SignatureEntry } from "../workspace/state";

export type SignaturePanelProps = {
  engine: unknown;
  /** The entries that are not hidden. */
  signatures: readonly SignatureEntry[];
  /** Rejects with what the panel shows. */
  onAdd: (file: File) => Promise<void>;
  onRemove: (id: number) => void;
  active: number | null;
  onActivate: (id: number | null) => void;
  /** Turns a failure into the panel's line, worded when shown. */
  describe: (error: unknown) => Message;
};

export function SignaturePanel({
  engine,
  signatures,
  onAdd,
  onRemove,
  active,
  onActivate,
  describe,
}: SignaturePanelProps) {
  const t = useT();
  const [adding, setAdding] = useState(false);
  const [error, setError] = useState<Message>("");
  const chooser = useRef<HTMLInputElement>(null);

  const choose = async (file: File | undefined) => {
    if (!file) return;
    setError("");
    setAdding(true);
    try {
      await onAdd(file);
    } catch (thrown) {
      setError(describe(thrown));
    } finally {
      setAdding(false);
      if (chooser.current) chooser.current.value = "";
    }
  };

  return (
    <aside className="sig-panel">
      <h3>{t("Подписи")}</h3>
      {/* A button of its own, so that Tab reaches it and Enter or Space open the file chooser. */}
      <button
        type="button"
        className="as-button block"
        disabled={!engine || adding}
        onClick={() => chooser.current?.click()}
      >
        {adding ? t("Загружаю…") : t("Загрузить подпись")}
      </button>
      <input
        ref={chooser}
        type="file"
        accept="image/*"
        hidden
        disabled={!engine || adding}
        onChange={(event) => void choose(event.target.files?.[0])}
      />
      {error && <p className="sig-error">{say(error, t)}</p>}
      <p className="sig-hint">{t("Годится и снимок росчерка на бумаге: программа вырежет подпись из фона сама.")}</p>
      {signatures.length > 0 && (
        <>
          <p className="sig-hint">{t("Выберите подпись и щёлкните по странице, чтобы поставить её.")}</p>
          <div className="sig-list">
            {signatures.map((entry) => (
              <div key={entry.id} className="sig-row">
                <button
                  type="button"
                  className={entry.id === active ? "sig-item active" : "sig-item"}
                  aria-pressed={entry.id === active}
                  title={
                    entry.id === active ? t("Выбрана: щёлкните по странице, чтобы поставить") : t("Выбрать эту подпись")
                  }
                  // A click on the chosen signature keeps it chosen: the hint asks to choose, then click the page.
                  onClick={() => onActivate(entry.id)}
                >
                  <SignatureThumb entry={entry} />
                </button>
                <button
                  type="button"
                  className="sig-remove"
                  title={t("Удалить")}
                  aria-label={t("Удалить подпись")}
                  onClick={() => onRemove(entry.id)}
                >
                  ×
                </button>
              </div>
            ))}
          </div>
        </>
      )}
    </aside>
  );
}

/** The signature's pixels in a canvas of the picture's size (the style sheet scales it down). */
function SignatureThumb({ entry }: { entry: Pick<SignatureEntry, "width" | "height" | "rgba"> }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => drawPixels(canvas.current, entry), [entry]);
  return <canvas ref={canvas} className="sig-thumb" width={entry.width} height={entry.height} />;
}

export function drawPixels(
  canvas: HTMLCanvasElement | null,
  entry: Pick<SignatureEntry, "width" | "height" | "rgba">,
): void {
  if (!canvas || typeof ImageData === "undefined" || entry.rgba.length < entry.width * entry.height * 4) return;
  let context: CanvasRenderingContext2D | null = null;
  try {
    context = canvas.getContext("2d");
  } catch {
    return;
  }
  if (!context) return;
  const pixels = new Uint8ClampedArray(
    entry.rgba.buffer as ArrayBuffer,
    entry.rgba.byteOffset,
    entry.width * entry.height * 4,
  );
  context.putImageData(new ImageData(pixels, entry.width, entry.height), 0, 0);
}

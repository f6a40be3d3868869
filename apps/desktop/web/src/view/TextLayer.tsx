// Selectable, copyable text and clickable links over a page picture. Runs
// and links are laid out once in the unrotated page's own points; one
// transform on the layer scales it to the page as shown and turns it with the
// page, so a zoom changes that transform alone and lays out no run again. A
// page of many runs is laid out a piece a frame: its links come at once, its
// runs in reading order.
import {
  Fragment,
  memo,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ClipboardEvent,
  type CSSProperties,
} from "react";
import type { LinkTarget, PageLink, TextPiece } from "../engine/wire";
import { fill, useT } from "../i18n";
import { pdfRectToBox, turnedSize, type Size } from "../shared/geometry";
import { probe, useRenderProbe } from "../shared/probe";
import { linkTitle, safeLinkUrl } from "./links";
import { RUN_FONT_PX, runSeparator, runStretch, textMeasurer } from "./textRuns";
import { followTextDrag } from "./marginSelection";
import { keepLayerRuns, selectedPagesText } from "./textSelection";

export type TextLayerProps = {
  runs: readonly TextPiece[];
  links: readonly PageLink[];
  /** The page's unrotated size, points. */
  unrotated: Size;
  /** The page's whole turn, degrees. */
  theta: number;
  /** The shown page box, CSS pixels. */
  paper: Size;
  documentId: number;
  onFollowLink?: (documentId: number, target: LinkTarget) => void;
};

const px = (value: number) => `${value}px`;

/** Runs laid out in one frame: a page's whole text in one made that frame one of the longest after a jump. */
export const RUNS_PER_FRAME = 100;

const nextFrame = (call: () => void): (() => void) => {
  if (typeof requestAnimationFrame === "function") {
    const frame = requestAnimationFrame(call);
    return () => cancelAnimationFrame(frame);
  }
  const timer = setTimeout(call, 16);
  return () => clearTimeout(timer);
};

/** How many of `runs` are laid out: a piece more each frame until all are. */
function useRunsShown(runs: readonly TextPiece[]): number {
  const [shown, setShown] = useState({ runs, count: Math.min(runs.length, RUNS_PER_FRAME) });
  const current = shown.runs === runs ? shown : { runs, count: Math.min(runs.length, RUNS_PER_FRAME) };
  if (current !== shown) setShown(current);
  const { count } = current;
  useEffect(() => {
    if (count >= runs.length) return;
    return nextFrame(() =>
      setShown((was) => (was.runs === runs ? { runs, count: Math.min(runs.length, was.count + RUNS_PER_FRAME) } : was)),
    );
  }, [runs, count]);
  return count;
}

export const TextLayer = memo(function TextLayer({
  runs,
  links,
  unrotated,
  theta,
  paper,
  documentId,
  onFollowLink,
}: TextLayerProps) {
  const count = useRunsShown(runs);
  // Measured once per set of runs.
  useRenderProbe("text-render", count);
  const stretches = useMemo(
    () =>
      probe(
        "text-measure",
        () => {
          const measure = textMeasurer();
          return runs.map((run) => runStretch(run, measure(run.text)));
        },
        runs.length,
      ),
    [runs],
  );
  const pieces = [];
  for (let from = 0; from < count; from += RUNS_PER_FRAME) {
    pieces.push(
      <RunPiece
        key={from}
        runs={runs}
        stretches={stretches}
        from={from}
        to={Math.min(count, from + RUNS_PER_FRAME)}
        unrotated={unrotated}
      />,
    );
  }

  const layer = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (layer.current) keepLayerRuns(layer.current, runs);
  }, [runs]);

  const onCopy = (event: ClipboardEvent<HTMLDivElement>) => {
    const text = selectedPagesText(event.currentTarget, runs);
    if (text === null) return;
    event.preventDefault();
    event.clipboardData.setData("text/plain", text);
  };

  // Until its last piece is laid out, the runs laid out stay hidden: a hidden
  // run paints nothing, so the page under the layer is painted again once,
  // when the whole text shows, not once for every piece.
  const laying = count < runs.length;
  return (
    <div
      ref={layer}
      className={laying ? "text-layer laying" : "text-layer"}
      style={{
        width: px(unrotated.width),
        height: px(unrotated.height),
        transform: layerTransform(unrotated, theta, paper),
      }}
      onCopy={onCopy}
      onMouseDown={(event) => followTextDrag(event.nativeEvent, event.currentTarget)}
    >
      {pieces}
      <LinkSpots
        links={links}
        unrotated={unrotated}
        pixel={unrotated.width / turnedSize(paper, theta).width}
        documentId={documentId}
        onFollowLink={onFollowLink}
      />
    </div>
  );
});

/**
 * The layer's one transform, from the unrotated page in points to the page
 * box shown: scaled to the turned box and turned about the page's centre
 * (its origin is the layer's top-left corner).
 */
export function layerTransform(unrotated: Size, theta: number, paper: Size): string {
  const box = turnedSize(paper, theta);
  const scale = `scale(${box.width / unrotated.width}, ${box.height / unrotated.height})`;
  if (theta === 0) return scale;
  return (
    `translate(${px(paper.width / 2)}, ${px(paper.height / 2)}) rotate(${theta}deg) ${scale} ` +
    `translate(${px(-unrotated.width / 2)}, ${px(-unrotated.height / 2)})`
  );
}

type LinkSpotsProps = Pick<TextLayerProps, "links" | "unrotated" | "documentId" | "onFollowLink"> & {
  /** One screen pixel, in points: a link's outline stays one pixel wide at every zoom. */
  pixel: number;
};

/** The page's links, placed in its points. */
const LinkSpots = memo(function LinkSpots({ links, unrotated, pixel, documentId, onFollowLink }: LinkSpotsProps) {
  const t = useT();
  return (
    <>
      {links.map((link, i) => {
        const at = pdfRectToBox(link, unrotated, unrotated);
        const style = {
          left: px(at.left),
          top: px(at.top),
          width: px(at.width),
          height: px(at.height),
          "--px": px(pixel),
        } as CSSProperties;
        const target = link.target;
        const address = target.kind === "uri" ? safeLinkUrl(target.uri) : "#";
        if (address === null) {
          const uri = target.kind === "uri" ? target.uri : "";
          return (
            <span
              key={`link${i}`}
              className="pdf-link dead"
              style={style}
              title={fill(t("Такие ссылки не открываются: {uri}"), { uri })}
            />
          );
        }
        return (
          <a
            key={`link${i}`}
            className="pdf-link"
            href={address}
            style={style}
            title={linkTitle(target, t)}
            onClick={(event) => {
              event.preventDefault();
              event.stopPropagation();
              onFollowLink?.(documentId, target);
            }}
            // A middle click follows the link by the same road as a click; no
            // other button lets the web view open it in a window of its own.
            onAuxClick={(event) => {
              event.preventDefault();
              event.stopPropagation();
              if (event.button === 1) onFollowLink?.(documentId, target);
            }}
          />
        );
      })}
    </>
  );
});

type RunPieceProps = {
  runs: readonly TextPiece[];
  stretches: readonly number[];
  from: number;
  to: number;
  unrotated: Size;
};

/** The spans of runs `from` to `to` (not included), each after its separator from the run before. */
const RunPiece = memo(function RunPiece({ runs, stretches, from, to, unrotated }: RunPieceProps) {
  const spans = [];
  for (let i = from; i < to; i += 1) {
    const run = runs[i];
    const at = pdfRectToBox(run, unrotated, unrotated);
    const separator = i > 0 ? runSeparator(runs[i - 1], run) : "";
    // Every span has the one font size and is scaled to its run's height:
    // a font size of its own for each run made the engine prepare a font
    // per size, the longest part of laying out a page that comes into view.
    const scale = at.height / RUN_FONT_PX;
    spans.push(
      <Fragment key={i}>
        {separator === "\n" ? <br /> : separator}
        <span
          data-run={i}
          style={{
            left: px(at.left),
            top: px(at.top),
            fontSize: px(RUN_FONT_PX),
            transform: `scale(${stretches[i] * scale}, ${scale})`,
          }}
        >
          {run.text}
        </span>
      </Fragment>,
    );
  }
  return <>{spans}</>;
});

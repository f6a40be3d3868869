// A mounted page's place and size inside its slot: the page cell, the paper
// sized and set beside its pair in the two-page layouts, the turned box its
// pictures are drawn in, and while it is not drawn its placeholder (busy) or
// the failure's message in its place. What lies over the pictures comes as
// children.
import type { MouseEvent, PointerEvent, ReactNode } from "react";
import { backendMessage, fill, say, useT, type Translate } from "../i18n";
import { turnedSize, type Size } from "../shared/geometry";
import { SLOT_ABOVE, type LayoutItem } from "./layout";
import type { PageItemShared } from "./pageItemProps";
import type { PaperRefs } from "./usePaperPicture";

const ENGINE_PREFIX = "PdfEngineError: ";

/** A failure's reason in the interface's language, without the name of the error's class. */
const errorText = (error: string, t: Translate) =>
  error.startsWith(ENGINE_PREFIX) ? say(backendMessage(error.slice(ENGINE_PREFIX.length)), t) : error;
const px = (value: number) => `${value}px`;

type Modes = Pick<PageItemShared, "editable" | "snapshotMode" | "tool" | "pendingSignature">;

/** The paper's classes: drawn or not, and what a press on it does in the mode and tool that are on. */
export function paperClassName({ drawn, editable, snapshotMode, tool, pendingSignature }: Modes & { drawn: boolean }) {
  const dragTool = tool?.gesture === "drag" || tool?.gesture === "ink";
  const classes = ["page-paper"];
  if (!drawn) classes.push("busy");
  if (!editable) classes.push("readonly");
  if (editable && pendingSignature != null) classes.push("placing");
  if ((editable && dragTool) || snapshotMode) classes.push("drawing");
  if (editable && tool) classes.push("tool-active");
  if (editable && tool?.gesture === "click") classes.push("typing");
  return classes.join(" ");
}

export type PagePaperProps = {
  /** Plan position. */
  index: number;
  item: LayoutItem;
  /** The page box, CSS pixels. */
  paper: Size;
  rotationDeg: number;
  refs: PaperRefs;
  className: string;
  /** Why the page's picture could not be made, or null. */
  error: string | null;
  onPointerDown: (event: PointerEvent<HTMLDivElement>) => void;
  onClick: (event: MouseEvent<HTMLDivElement>) => void;
  children?: ReactNode;
};

export function PagePaper({ index, item, paper, rotationDeg, refs, className, error, ...rest }: PagePaperProps) {
  const t = useT();
  // The pictures are drawn unturned and turned by the plan's rotation about the page's centre.
  const turned = turnedSize(paper, rotationDeg);
  return (
    <div className="page-cell" data-page={index + 1} style={{ top: px(SLOT_ABOVE), height: px(item.height) }}>
      {error !== null && (
        <p className="page-view-error" role="alert">
          {fill(t("Не удалось показать страницу: {error}"), { error: errorText(error, t) })}
        </p>
      )}
      <div
        ref={refs.paper}
        className={className}
        hidden={error !== null}
        style={{
          width: px(item.width),
          height: px(item.height),
          left: item.side ? px(item.side * (item.width / 2 + 12)) : undefined,
        }}
        onPointerDown={rest.onPointerDown}
        onClick={rest.onClick}
      >
        <div
          ref={refs.turn}
          className="page-turn"
          style={{
            width: px(turned.width),
            height: px(turned.height),
            left: px((item.width - turned.width) / 2),
            top: px((item.height - turned.height) / 2),
            transform: rotationDeg ? `rotate(${rotationDeg}deg)` : undefined,
          }}
        >
          {/* The base canvas (.page-base) is put first here from the pool of page canvases. */}
          <canvas ref={refs.tile} className="page-tile" style={{ visibility: "hidden" }} />
        </div>
        {rest.children}
      </div>
    </div>
  );
}

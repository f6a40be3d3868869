// What is being made on a mounted page, over everything else on it: the
// rectangle being dragged out (a snapshot, a mark, a cover) and the open text
// popup when it belongs to this page.
import { fractionToBoxPoint, type BoxRect, type Size } from "../shared/geometry";
import type { PageItemShared } from "./pageItemProps";
import { TextPopup } from "./TextPopup";
import type { DragKind } from "./usePageDrag";

const px = (value: number) => `${value}px`;

export type PageDraftsProps = Pick<
  PageItemShared,
  "tool" | "toolColor" | "textDraft" | "onTextSubmit" | "onTextCancel"
> & {
  /** Plan position. */
  index: number;
  paper: Size;
  /** The rectangle being dragged, pixels of the page box, or null. */
  draft: { kind: DragKind; box: BoxRect } | null;
};

export function PageDrafts({ index, paper, draft, tool, ...props }: PageDraftsProps) {
  const textDraft = props.textDraft && props.textDraft.page === index ? props.textDraft : null;
  const color = props.toolColor ?? [214, 40, 32];
  return (
    <>
      {draft && (
        <div
          className="markup-draft"
          style={{
            left: px(draft.box.left),
            top: px(draft.box.top),
            width: px(draft.box.width),
            height: px(draft.box.height),
            background:
              draft.kind === "snapshot"
                ? "transparent"
                : tool?.makes === "cover"
                  ? "rgba(255, 255, 255, 0.85)"
                  : `rgba(${color.join(", ")}, 0.35)`,
          }}
        />
      )}
      {textDraft && (
        <TextPopup
          left={fractionToBoxPoint(textDraft, paper).x}
          top={fractionToBoxPoint(textDraft, paper).y}
          color={textDraft.color ?? color}
          askSize={tool?.makes === "text"}
          initialText={textDraft.value}
          initialSize={textDraft.sizePt}
          onSubmit={(value, size) => props.onTextSubmit?.(value, size)}
          onCancel={() => props.onTextCancel?.()}
        />
      )}
    </>
  );
}

// The edit mode's panels over the page view: the object inspector or the text
// placing panel in the side-panel slot, and the picture placer while a picked
// picture waits. They report to the tab, which turns their requests into
// live edits, retyping and placing.
import { useCallback, useMemo } from "react";
import type { NativeEngine } from "../engine";
import type { FontInput } from "../engine/documentHandle";
import type { Rgb } from "../engine/editPlan";
import { message, SaidError, type Message } from "../i18n";
import { boxToFractions, contentBox, isSideways, normalizeDeg, type Rect } from "../shared/geometry";
import { closeInspector, closePlacer, closeTextPanel } from "../workspace/frame";
import { canUndo, hiddenAt } from "../workspace/selectors";
import { useFrame, useTab, useWorkspace } from "../workspace/useWorkspace";
import { setStatus, type WorkspaceState } from "../workspace/state";
import { cachedFontLoader } from "./fontCache";
import { coverageOf, missingFromCoverage } from "./glyphCoverage";
import type { ObjectGroup } from "./grouping";
import { ImagePlacer, type PictureSource } from "./ImagePlacer";
import { ObjectPanel, type ShownPage } from "./ObjectPanel";
import { TextPanel } from "./TextPanel";

/**
 * A page's unrotated size in points and its whole turn as shown (its own
 * rotation plus the plan's). The document gives sizes after the page's own
 * rotation, so a page turned sideways by itself has them swapped back.
 */
function shownPageAt(state: WorkspaceState, position: number): ShownPage {
  const planned = state.lists.pages[position];
  const summary = planned && state.documents.get(planned.source)?.pages[planned.pageIndex];
  if (!planned || !summary) return { widthPt: 595, heightPt: 842, rotationDeg: 0 };
  const own = normalizeDeg(summary.rotationDeg);
  const sideways = isSideways(own);
  return {
    widthPt: sideways ? summary.heightPt : summary.widthPt,
    heightPt: sideways ? summary.widthPt : summary.heightPt,
    rotationDeg: normalizeDeg(own + planned.rotationDeg),
  };
}

/** The current page's size as the backend places new objects on it: after its own rotation. */
function placingSizeAt(state: WorkspaceState): { width: number; height: number } {
  const planned = state.lists.pages[state.current];
  const summary = planned && state.documents.get(planned.source)?.pages[planned.pageIndex];
  return summary ? { width: summary.widthPt, height: summary.heightPt } : { width: 595, height: 842 };
}

/** The shown page at a plan position, read from the tab as plain numbers so a render happens only when they change. */
function useShownPage(position: (s: WorkspaceState) => number): ShownPage {
  const widthPt = useTab((s) => shownPageAt(s, position(s)).widthPt);
  const heightPt = useTab((s) => shownPageAt(s, position(s)).heightPt);
  const rotationDeg = useTab((s) => shownPageAt(s, position(s)).rotationDeg);
  return useMemo(() => ({ widthPt, heightPt, rotationDeg }), [widthPt, heightPt, rotationDeg]);
}

/** Fails with the tab's own message when the tab reports that a request did not go through. */
async function orThrow(done: Promise<boolean>, error: () => Message) {
  if (!(await done)) throw new SaidError(error());
}

export function EditPanels({ engine }: { engine?: NativeEngine | null }) {
  const ws = useWorkspace();
  const textPanel = useFrame((s) => s.textPanel);
  const closed = useFrame((s) => s.inspectorClosed);
  const placer = useFrame((s) => s.placer);
  const selected = useTab((s) => (s.selected?.kind === "object" ? s.selected : null));
  // The selected group is rebuilt whenever the page's records change.
  useTab((s) => (s.selected?.kind === "object" ? s.objects : null));

  const loadFont = useMemo(
    () =>
      cachedFontLoader(async (path: string): Promise<FontInput> => {
        if (!engine) throw new Error("");
        return engine.loadFont(path);
      }),
    [engine],
  );

  let panel = null;
  if (textPanel) panel = <TextPanelSlot engine={engine} loadFont={loadFont} />;
  else if (!closed)
    panel = (
      <InspectorSlot
        loadFont={loadFont}
        group={selected ? ((ws.groupAt(selected.page, selected.index) as ObjectGroup | undefined) ?? null) : null}
      />
    );
  return (
    <>
      {panel && <aside className="object-panel-wrap">{panel}</aside>}
      {placer && <PlacerSlot placer={placer} />}
    </>
  );
}

function InspectorSlot({
  group,
  loadFont,
}: {
  group: ObjectGroup | null;
  loadFont: (path: string) => Promise<FontInput>;
}) {
  const ws = useWorkspace();
  const position = useTab((s) => (s.selected?.kind === "object" ? s.selected.page : s.current));
  const page = useShownPage(() => position);
  const hidden = useTab((s) => (group ? hiddenAt(s, position).has(group.members[0]) : false));
  const undoable = useTab(canUndo);
  const repertoire = useTab((s) => s.repertoire);
  const systemFonts = useTab((s) => s.systemFonts);
  const onRetype = useCallback(
    (text: string, font: FontInput) => orThrow(ws.retypeSelected(text, font), () => ws.store.get().error),
    [ws],
  );
  // A text the document refuses says why in the panel too, where it was typed.
  const onSetText = useCallback((text: string) => orThrow(ws.setSelectedText(text), () => ws.store.get().error), [ws]);
  return (
    <ObjectPanel
      group={group}
      page={page}
      repertoire={repertoire}
      systemFonts={systemFonts}
      onLoadFont={loadFont}
      onRetype={onRetype}
      hidden={hidden}
      onSetText={onSetText}
      onSetFill={(color: Rgb, alpha: number) => void ws.setSelectedFill(color, alpha)}
      onSetStroke={(color: Rgb, alpha: number, width: number) => void ws.setSelectedStroke(color, alpha, width)}
      onResize={(width, height) => void ws.resizeSelected(width, height)}
      onMoveTo={(x, y) => void ws.moveSelectedTo(x, y)}
      onHide={() => void ws.hideSelected()}
      onRestore={() => void ws.restoreSelected()}
      onUndo={() => void ws.undo()}
      canUndo={undoable}
      onClose={() => ws.store.dispatch(closeInspector)}
    />
  );
}

function TextPanelSlot({
  engine,
  loadFont,
}: {
  engine?: NativeEngine | null;
  loadFont: (path: string) => Promise<FontInput>;
}) {
  const ws = useWorkspace();
  const systemFonts = useTab((s) => s.systemFonts);
  const documentFonts = useTab((s) => s.documentFonts);
  // The font's character map is read in the page once per font; the backend
  // (which would need the whole file again) is asked only when that fails.
  const onCheck = useCallback(
    (font: FontInput, text: string) => {
      const coverage = coverageOf(font);
      if (coverage) return Promise.resolve(missingFromCoverage(coverage, text));
      return engine ? engine.missingGlyphs(font, text) : Promise.resolve("");
    },
    [engine],
  );
  const onPlace = useCallback(
    (text: string, font: FontInput, sizePt: number, color: Rgb) =>
      orThrow(ws.placeText(text, font, sizePt, color, partInView(ws.store.get().current)), () => ws.store.get().error),
    [ws],
  );
  return (
    <TextPanel
      systemFonts={systemFonts}
      documentFonts={documentFonts}
      onLoadFont={loadFont}
      onCheck={onCheck}
      onPlace={onPlace}
      onClose={() => ws.store.dispatch(closeTextPanel)}
    />
  );
}

/**
 * The part of the page at plan position `position` the reader sees, in
 * fractions of the page as shown; null when it is not on screen.
 */
function partInView(position: number): Rect | null {
  // Other tabs keep their pages mounted, hidden: the one on screen has a size.
  const papers = document.querySelectorAll(`.page-cell[data-page="${position + 1}"] .page-paper`);
  const paper = Array.from(papers).find((element) => element.getBoundingClientRect().width > 0);
  const view = paper?.closest(".page-scroll");
  if (!paper || !view) return null;
  const page = contentBox(paper);
  const seen = view.getBoundingClientRect();
  const left = Math.max(page.left, seen.left);
  const top = Math.max(page.top, seen.top);
  const right = Math.min(page.left + page.width, seen.right);
  const bottom = Math.min(page.top + page.height, seen.bottom);
  if (right <= left || bottom <= top) return null;
  const box = { left: left - page.left, top: top - page.top, width: right - left, height: bottom - top };
  return boxToFractions(box, { width: page.width, height: page.height });
}

function PlacerSlot({ placer }: { placer: { name: string; image: ImageData } }) {
  const ws = useWorkspace();
  const widthPt = useTab((s) => placingSizeAt(s).width);
  const heightPt = useTab((s) => placingSizeAt(s).height);
  const source = useMemo<PictureSource>(() => ({ name: placer.name, bitmap: pictureCanvas(placer.image) }), [placer]);
  const close = () => ws.store.dispatch(closePlacer);
  return (
    <div className="overlay placer-overlay">
      <ImagePlacer
        source={source}
        pageWidthPt={widthPt}
        pageHeightPt={heightPt}
        onCancel={close}
        onPlace={(image, widthPt, heightPt, reduced) => {
          close();
          // A failed placing shows on the error line and answers false; it never rejects.
          void ws
            .placeImage({ width: image.width, height: image.height, rgba: image.rgba }, widthPt, heightPt)
            .then((placed) => {
              if (placed && reduced) {
                const status = message(
                  "Картинка вставлена уменьшенной до {w} × {h} точек — больше на странице не видно",
                  { w: image.width, h: image.height },
                );
                ws.store.dispatch(setStatus, status);
              }
            });
        }}
      />
    </div>
  );
}

/** The picked picture's pixels on a canvas the placer can draw from. */
function pictureCanvas(image: ImageData): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = image.width;
  canvas.height = image.height;
  canvas.getContext("2d")?.putImageData(image, 0, 0);
  return canvas;
}

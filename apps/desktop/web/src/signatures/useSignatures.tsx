// The signature glue of a tab's frame: one set of operations per tab, the
// library loaded when an engine and a store are there, the popover, and the
// stamp layer of a page.
import { useEffect, useMemo } from "react";
import type { NativeEngine, SignatureStore } from "../engine";
import { setFrame, useFrameStore } from "../frame/frameState";
import { useT } from "../i18n";
import { useStore } from "../shared/store";
import type { PageLayerContext } from "../view/pageItemProps";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import type { Workspace } from "../workspace/workspace";
import { decodePicture, renderTextImage } from "./picture";
import { errorText, signatureActions, type SignatureActions, type SignatureDeps } from "./signatureActions";
import { SignaturePanel } from "./SignaturePanel";
import { StampLayer } from "./StampLayer";
import "../styles/signatures-forms.css";

type Held = { actions: SignatureActions; deps: SignatureDeps };
const perTab = new WeakMap<Workspace, Held>();

/** The tab's signature operations; the engine and store given last are the ones used. */
export function signaturesOf(
  ws: Workspace,
  engine?: NativeEngine | null,
  store?: SignatureStore | null,
): SignatureActions {
  let held = perTab.get(ws);
  if (!held) {
    const deps: SignatureDeps = {
      ws,
      engine,
      store,
      decode: decodePicture,
      drawText: renderTextImage,
      t: (text) => text,
    };
    const live: SignatureDeps = {
      ws,
      get engine() {
        return deps.engine;
      },
      get store() {
        return deps.store;
      },
      decode: (blob) => deps.decode(blob),
      drawText: (...args) => deps.drawText(...args),
      t: (text) => deps.t(text),
    };
    held = { actions: signatureActions(live), deps };
    perTab.set(ws, held);
  }
  if (engine !== undefined) held.deps.engine = engine;
  if (store !== undefined) held.deps.store = store;
  return held.actions;
}

/** Loads the library into the tab once per engine and store, and keeps unused hidden pictures out of the backend. */
export function useSignatureLibrary(engine: NativeEngine | null | undefined, store: SignatureStore | undefined): void {
  const ws = useWorkspace();
  const t = useT();
  const actions = signaturesOf(ws, engine, store ?? null);
  const held = perTab.get(ws)!;
  held.deps.t = t;
  useEffect(() => {
    if (engine && store) void actions.loadLibrary();
  }, [actions, engine, store]);
  // Pictures dropped from the history as it moves on leave the backend's set.
  const history = useTab((s) => s.history);
  useEffect(() => {
    void actions.sweep();
  }, [actions, history]);
}

/** The popover under the toolbar's "Подписи" button. */
export function SignaturePopover({ engine }: { engine?: NativeEngine | null }) {
  const ws = useWorkspace();
  const frame = useFrameStore();
  const actions = signaturesOf(ws);
  const all = useTab((s) => s.signatures);
  const active = useTab((s) => s.pendingSignature);
  const shown = useMemo(() => all.filter((entry) => !entry.hidden), [all]);
  return (
    <div className="sig-popover">
      <SignaturePanel
        engine={engine}
        signatures={shown}
        onAdd={actions.add}
        onRemove={(id) => void actions.remove(id)}
        active={active}
        onActivate={(id) => {
          actions.activate(id);
          // Choosing a signature closes the popover: the next click places it.
          if (id !== null) setFrame(frame, { signaturePopover: false });
        }}
        describe={errorText}
      />
    </div>
  );
}

/** The stamps of the page in `context`, for the page view's layer slot. */
export function PageStamps({ context }: { context: PageLayerContext }) {
  const ws = useWorkspace();
  const actions = signaturesOf(ws);
  const lists = useStore(ws.store, (s) => s.lists);
  const signatures = useStore(ws.store, (s) => s.signatures);
  const selected = useStore(ws.store, (s) => s.selectedStamp);
  const tool = useStore(ws.store, (s) => s.tool);
  const mode = useStore(ws.store, (s) => s.mode);
  const key = lists.pages[context.index]?.key;
  const here = useMemo(() => {
    const out: Array<readonly [(typeof lists.stamps)[number], number]> = [];
    lists.stamps.forEach((stamp, i) => {
      if (stamp.pageKey === key) out.push([stamp, i]);
    });
    return out;
  }, [lists, key]);
  if (here.length === 0) return null;
  return (
    <StampLayer
      stamps={here}
      signatures={signatures}
      paper={context.paper}
      shown={{ width: context.shownWidthPt, height: context.shownHeightPt }}
      selected={selected}
      tool={tool}
      editable={mode === "annotate"}
      onSelect={(index) =>
        ws.store.update((s) => ({
          ...s,
          selectedStamp: index,
          selectedMarkup: null,
          selectedAnnotation: null,
          selectedDrawing: null,
          selectedCallout: null,
        }))
      }
      onMove={actions.moveStamp}
      onResize={actions.resizeStamp}
      onEditText={actions.editText}
    />
  );
}
